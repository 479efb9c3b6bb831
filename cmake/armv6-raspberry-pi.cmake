# Cross-building for the Raspberry Pi Zero and Pi 1 (ARMv6 with VFP; Raspberry Pi OS "armhf")
# with g++-arm-linux-gnueabi:
# cmake -S . -B build-armv6 -DCMAKE_TOOLCHAIN_FILE=cmake/armv6-raspberry-pi.cmake
# Debian's armhf libraries are ARMv7 code, which such a board cannot run, and no ARMv6 build of
# them with hardware floating point exists here. Debian's armel ones (ARMv5TE, floating point
# passed in integer registers) run on it: the program is built for ARMv6 with VFP on that calling
# convention and linked whole, C library included, so that it needs none of the board's.
set(CMAKE_SYSTEM_PROCESSOR armv6l)
set(LUVIC_CROSS_TRIPLET arm-linux-gnueabi)
set(LUVIC_QEMU_ARCH arm)
set(LUVIC_QEMU_CPU arm1176)  # the Pi Zero's and Pi 1's core: ARMv7 code is an illegal instruction
set(LUVIC_DEBIAN_ARCHITECTURE armhf)
set(LUVIC_STATIC_PROGRAM ON)
set(LUVIC_DEBIAN_REVISION_SUFFIX +rpi1)
set(CMAKE_CXX_FLAGS_INIT "-march=armv6+fp -mfloat-abi=softfp -Wno-psabi")
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
