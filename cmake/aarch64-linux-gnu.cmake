# Cross-building for 64-bit ARM Linux (Debian's arm64) with g++-aarch64-linux-gnu:
# cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(LUVIC_CROSS_TRIPLET aarch64-linux-gnu)
set(LUVIC_QEMU_ARCH aarch64)
set(LUVIC_DEBIAN_ARCHITECTURE arm64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
