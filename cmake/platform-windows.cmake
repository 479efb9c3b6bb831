# The seam's Windows side, for Windows 10 and later (the only code that calls the system there),
# and the entry point that builds it. luvic.exe is one file: the C++ runtime and the threads
# library are linked in.
add_library(luvic_windows STATIC
  src/platform/windows/wide_text.cpp
  src/platform/windows/console_text.cpp
  src/platform/windows/typed_names.cpp
  src/platform/windows/windows_error.cpp
  src/platform/windows/windows_handles.cpp
  src/platform/windows/windows_file_system.cpp
  src/platform/windows/output_target.cpp
  src/platform/windows/handle_file.cpp
  src/platform/windows/stage_files.cpp
  src/platform/windows/windows_output.cpp
  src/platform/windows/windows_clock.cpp
  src/platform/windows/windows_random.cpp
  src/platform/windows/windows_speaker.cpp
  src/platform/windows/windows_terminal.cpp
  src/platform/windows/windows_memory.cpp
  src/platform/windows/interrupt_cleanup.cpp
)
target_link_libraries(luvic_windows PUBLIC luvic_seam)
target_compile_definitions(luvic_windows PUBLIC _WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE
  _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)

add_executable(luvic src/platform/windows/main.cpp)
target_link_libraries(luvic PRIVATE luvic_core luvic_windows shell32)
target_link_options(luvic PRIVATE -static -Wl,--gc-sections -Wl,-O1)
set_target_properties(luvic PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The version resource (File Properties, Details): the product, its version and the licence.
enable_language(RC)
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE licence_line REGEX "^Copyright \\(c\\) " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright \\(c\\) " "" LUVIC_COPYRIGHT "${licence_line}")
math(EXPR LUVIC_VERSION_MINOR_NUMBER "${PROJECT_VERSION_MINOR}")  # 02 is 2
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/luvic.rc.in luvic.rc @ONLY)
target_sources(luvic PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/luvic.rc)
