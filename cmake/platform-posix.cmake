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
# library too, "shared" neither.
function(luvic_program name linking)
  add_executable(${name} src/platform/posix/main.cpp)
  target_link_libraries(${name} PRIVATE luvic_core luvic_posix)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
    POSITION_INDEPENDENT_CODE ON)
  # Start-up is most of a small run's cost: keep libc dynamic (so tools that hook it, such as
  # faketime, still work) but link the C++ runtime in. Debian wants the shared system libraries
  # in its packages, so a package build turns LUVIC_STATIC_RUNTIME off.
  # Dropping the unused parts of the C++ runtime leaves the loader fewer relocations to make.
  if(NOT LUVIC_SANITIZE)
    target_link_options(${name} PRIVATE -Wl,--gc-sections -Wl,-O1)
    if(NOT linking STREQUAL "shared")
      target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
    endif()
  endif()
  # Linked whole it has no loader to place it at random; the toolchain's C library has no build
  # for a position-independent whole program (rcrt1.o).
  if(linking STREQUAL "whole")
    target_link_options(${name} PRIVATE -static)
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  endif()
endfunction()

if(LUVIC_STATIC_PROGRAM)
  luvic_program(luvic whole)
  # The same program with the C library shared, for the tests alone: a preloaded clock (the
  # end-to-end tests' pinned dates) cannot reach a program linked whole.
  if(LUVIC_TESTS)
    luvic_program(luvic_shared_libc runtime)
  endif()
elseif(LUVIC_STATIC_RUNTIME)
  luvic_program(luvic runtime)
else()
  luvic_program(luvic shared)
endif()
