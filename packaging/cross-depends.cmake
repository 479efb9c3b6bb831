# Read by cpack for a cross-built .deb: its Depends line from the program's own needs, read with
# readelf. The C++ runtime is linked in, so the C library is all it may need: libc6, at the
# newest symbol version the program asks for (GLIBC_2.34 needs libc6 (>= 2.34)), which is what
# Debian's symbols files give a native build. The cross compiler's libc6 only knows its own
# version, so dpkg-shlibdeps would demand that and shut out older systems that run the program.
# Nothing is written: no work directory for dpkg-shlibdeps, here or anywhere else.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
# In the C locale, whatever the packer's language: its words are read below.
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C
          "${CPACK_LUVIC_READELF}" --dynamic --version-info --wide "${CPACK_LUVIC_PROGRAM}"
  OUTPUT_VARIABLE found ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "${CPACK_LUVIC_READELF} ${CPACK_LUVIC_PROGRAM}: ${status}\n${errors}")
endif()

# The libraries it needs: libc6's own, or the package would lack a dependency.
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" needed "${found}")
foreach(line IN LISTS needed)
  string(REGEX REPLACE ".*\\[(.+)\\]$" "\\1" library "${line}")
  if(NOT library MATCHES "^(libc|libm|libpthread|libdl|librt)\\.so\\.[0-9]+$" AND
     NOT library MATCHES "^ld-linux[-a-z0-9_]*\\.so\\.[0-9]+$")
    message(FATAL_ERROR "${CPACK_LUVIC_PROGRAM} needs ${library}, which is not the C library's: "
                        "link it in, or name its package here")
  endif()
endforeach()

# The versions it needs of them: GLIBC_X.Y each. Another kind (GLIBC_PRIVATE, GLIBC_ABI_DT_RELR)
# has no such rule, and guessing one would make a package that installs where it cannot run.
string(REGEX MATCHALL "Name: [^ \n]+" names "${found}")
set(version "")
foreach(name IN LISTS names)
  string(REGEX REPLACE "^Name: " "" name "${name}")
  if(NOT name MATCHES "^GLIBC_([0-9]+(\\.[0-9]+)+)$")
    message(FATAL_ERROR "${CPACK_LUVIC_PROGRAM} needs the symbol version ${name}, which says "
                        "no libc6 version: give its rule here")
  endif()
  if(CMAKE_MATCH_1 VERSION_GREATER version)
    set(version "${CMAKE_MATCH_1}")
  endif()
endforeach()

if(needed AND version STREQUAL "")
  message(FATAL_ERROR "${CPACK_LUVIC_PROGRAM} needs the C library but no version of it")
endif()
if(needed)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${version})")
endif()
# A program linked whole, C library included, needs nothing at all.
