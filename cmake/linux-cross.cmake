# What the ARM toolchain files share: Debian's cross compiler for LUVIC_CROSS_TRIPLET, its libraries
# and headers from /usr/TRIPLET, and qemu-user to run what is built (the test discovery and ctest).
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${LUVIC_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${LUVIC_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${LUVIC_CROSS_TRIPLET})

# Libraries and headers come from the cross-compiler's own tree, programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${LUVIC_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's qemu-user-static, which finds the program's loader and libc under -L; as the CPU a
# toolchain names (LUVIC_QEMU_CPU), else qemu's default, which runs any code of its architecture.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${LUVIC_QEMU_ARCH}-static -L /usr/${LUVIC_CROSS_TRIPLET})
if(LUVIC_QEMU_CPU)
  list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -cpu ${LUVIC_QEMU_CPU})
endif()
