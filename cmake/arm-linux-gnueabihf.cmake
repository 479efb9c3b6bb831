# Cross-building for 32-bit ARM Linux with hardware floating point (Debian's armhf) with
# g++-arm-linux-gnueabihf:
# cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(LUVIC_CROSS_TRIPLET arm-linux-gnueabihf)
set(LUVIC_QEMU_ARCH arm)
set(LUVIC_DEBIAN_ARCHITECTURE armhf)
# GCC's notes that GCC 7.1 changed how some arguments are passed concern calls into code built
# by an older GCC, which nothing built here links.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
