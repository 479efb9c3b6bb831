# The seam's POSIX side (the only code that calls the operating system there), and the entry
# point that builds it.
add_library(luvic_posix STATIC
  src/platform/posix/posix_file_system.cpp
  src/platform/posix/posix_error.cpp
  src/platform/posix/dos_lookup.cpp
  src/platform/posix/output_target.cpp
  src/platform/posix/output_directory.cpp
  src/platform/posix/own_descriptor.cpp
  src/platform/posix/posix_output.cpp
  src/platform/posix/stage_files.cpp
  src/platform/posix/standard_descriptors.cpp
  src/platform/posix/posix_clock.cpp
  src/platform/posix/posix_random.cpp
  src/platform/posix/posix_speaker.cpp
  src/platform/posix/posix_terminal.cpp
  src/platform/posix/posix_memory.cpp
  src/platform/posix/interrupt_cleanup.cpp
)
target_link_libraries(luvic_posix PUBLIC luvic_seam)
# Without the Linux extras the POSIX side takes its plain ways, as on other systems; PUBLIC, so
# that the tests linking it know which ways the program takes.
if(NOT LUVIC_LINUX_EXTRAS)
  target_compile_definitions(luvic_posix PUBLIC LUVIC_PORTABLE_POSIX)
endif()

# The program NAME, linked as LINKING says: "runtime" links the C++ runtime in, "whole" the C
# library too, "whole-pie" the same as a position-independent program the system still places at
# random, "shared" neither.
function(luvic_program name linking)
  add_executable(${name} src/platform/posix/main.cpp)
  target_link_libraries(${name} PRIVATE luvic_core luvic_posix)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  # Placed at random by the loader; linked whole-pie it places itself (CMake's -pie would undo
  # -static-pie, so the property stays unset there).
  if(NOT linking STREQUAL "whole-pie")
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  # Start-up is most of a small run's cost: keep libc dynamic (so tools that hook it, such as
  # faketime, still work) but link the C++ runtime in. Debian wants the shared system libraries
  # in its packages, so a package build turns LUVIC_STATIC_RUNTIME off.
  # Dropping the unused parts of the C++ runtime leaves the loader fewer relocations to make.
  if(NOT LUVIC_SANITIZE)
    target_link_options(${name} PRIVATE -Wl,--gc-sections -Wl,-O1)
    # (-static-pie takes every library whole by itself; with these beside it GCC 12 writes a
    # program that still needs a shared C library and has no loader to give it one.)
    if(linking STREQUAL "runtime" OR linking STREQUAL "whole")
      target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
    endif()
  endif()
  # Linked whole it has no loader to place it at random; the toolchain's C library has no build
  # for a position-independent whole program (rcrt1.o).
  if(linking STREQUAL "whole")
    target_link_options(${name} PRIVATE -static)
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  elseif(linking STREQUAL "whole-pie")
    target_compile_options(${name} PRIVATE -fPIE)
    target_link_options(${name} PRIVATE -static-pie)
    if(LUVIC_CAN_PACK_RELOCATIONS)
      target_link_options(${name} PRIVATE -Wl,-z,pack-relative-relocs)
    endif()
  endif()
endfunction()

# A small run's start-up is mostly the loader's and the page faults of a shared C library: linked
# whole it starts in about 1.2 times `true`'s time, against 1.5 times. Where the toolchain can
# link a whole position-independent program (rcrt1.o), the build machine's own program is linked
# so; a cross build, a sanitized one and the Debian package keep the C library shared.
include(CheckCXXSourceCompiles)
set(luvic_whole_pie OFF)
if(LUVIC_STATIC_RUNTIME AND NOT LUVIC_STATIC_PROGRAM AND NOT LUVIC_SANITIZE AND NOT LUVIC_FUZZ AND
   NOT CMAKE_CROSSCOMPILING)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
  set(CMAKE_REQUIRED_FLAGS -fPIE)
  check_cxx_source_compiles("int main() { return 0; }" LUVIC_CAN_LINK_WHOLE_PIE)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  unset(CMAKE_REQUIRED_FLAGS)
  set(luvic_whole_pie ${LUVIC_CAN_LINK_WHOLE_PIE})
  # Such a program places itself, making one relocation for each pointer in its data (every
  # vtable entry, every table of texts): a sixth of a small run's instructions. Packed (DT_RELR)
  # they take a third fewer. Only a C library that knows the packed form relocates a program by
  # it, so a small one is run here, whose table of pointers must come out right.
  if(LUVIC_CAN_LINK_WHOLE_PIE)
    include(CheckCXXSourceRuns)
    set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie -Wl,-z,pack-relative-relocs)
    set(CMAKE_REQUIRED_FLAGS -fPIE)
    check_cxx_source_runs([[
      static const char kText[] = "relocated";
      static const char* const kParts[] = {kText, kText + 2};
      int main() { return kParts[0] == kText && kParts[1][0] == 'l' ? 0 : 1; }
    ]] LUVIC_CAN_PACK_RELOCATIONS)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    unset(CMAKE_REQUIRED_FLAGS)
  endif()
endif()

if(LUVIC_STATIC_PROGRAM)
  luvic_program(luvic whole)
  # The same program with the C library shared, for the tests alone: a preloaded clock (the
  # end-to-end tests' pinned dates) cannot reach a program linked whole.
  if(LUVIC_TESTS)
    luvic_program(luvic_shared_libc runtime)
  endif()
elseif(luvic_whole_pie)
  luvic_program(luvic whole-pie)
  # As for the Raspberry Pi's, a twin with the C library shared takes a preloaded library (the
  # tests' and the screenshot's pinned clock through libfaketime); never installed.
  luvic_program(luvic_shared_libc runtime)
elseif(LUVIC_STATIC_RUNTIME)
  luvic_program(luvic runtime)
else()
  luvic_program(luvic shared)
endif()
