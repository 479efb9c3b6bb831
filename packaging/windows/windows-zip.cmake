# The zip for Windows (cd build-windows && cpack -G ZIP): luvic.exe, the example set-up, the
# manual page set as text in its Windows form, the README for Windows and the licence, the texts
# in code page 437 with CR LF line ends.
find_program(LUVIC_GROFF groff)
if(NOT LUVIC_GROFF)
  message(FATAL_ERROR "groff is needed for the manual page in the zip (Debian: groff-base)")
endif()
# The texts in code page 437 (the C library's iconv, Debian: libc-bin).
find_program(LUVIC_ICONV iconv)
if(NOT LUVIC_ICONV)
  message(FATAL_ERROR "iconv is needed for the texts in the zip (Debian: libc-bin)")
endif()

set(texts ${CMAKE_BINARY_DIR}/windows)
set(script ${PROJECT_SOURCE_DIR}/packaging/windows/windows-text.cmake)
add_custom_command(OUTPUT ${texts}/luvic.txt
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/docs/luvic.1 -DOUT=${texts}/luvic.txt
          -DGROFF=${LUVIC_GROFF} -DICONV=${LUVIC_ICONV} -P ${script}
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/luvic.1 ${script}
  COMMENT "The manual for Windows as text")
foreach(name README LICENSE)
  if(name STREQUAL README)
    set(source ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt)
  else()
    set(source ${PROJECT_SOURCE_DIR}/LICENSE)
  endif()
  add_custom_command(OUTPUT ${texts}/${name}.txt
    COMMAND ${CMAKE_COMMAND} -DIN=${source} -DOUT=${texts}/${name}.txt -DICONV=${LUVIC_ICONV}
            -P ${script}
    DEPENDS ${source} ${script}
    COMMENT "${name}.txt for Windows")
endforeach()
add_custom_target(windows_texts ALL
  DEPENDS ${texts}/luvic.txt ${texts}/README.txt ${texts}/LICENSE.txt)

install(TARGETS luvic RUNTIME DESTINATION .)
install(FILES ${texts}/README.txt ${texts}/luvic.txt ${texts}/LICENSE.txt DESTINATION .)
install(FILES ${LUVIC_EXAMPLES} DESTINATION examples)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME luvic)
set(CPACK_PACKAGE_VENDOR "the luvic authors")
set(CPACK_PACKAGE_FILE_NAME luvic-${PROJECT_VERSION}-win64)
set(CPACK_STRIP_FILES ON)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/windows/sorted-zip.cmake)
include(CPack)
