# Read by cpack for a cross-built .deb: its Depends from dpkg-shlibdeps on the built program, with
# the cross compiler's libraries in place of the build machine's. Their package data names the
# target's own packages ("libc6:arm64") or the cross ones ("libgcc-s1-armhf-cross"); an installed
# package names the plain ones of its own architecture.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(work "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
file(MAKE_DIRECTORY "${work}/debian")
file(TOUCH "${work}/debian/control")
execute_process(
  COMMAND dpkg-shlibdeps -O -l${CPACK_LUVIC_CROSS_LIBRARIES} "${CPACK_LUVIC_PROGRAM}"
  WORKING_DIRECTORY "${work}" OUTPUT_VARIABLE found ERROR_VARIABLE errors RESULT_VARIABLE status)
file(REMOVE_RECURSE "${work}")
# Its warning that the program is not yet staged in a package tree is of no use here.
string(REGEX REPLACE "[^\n]*binaries to analyze should already be installed[^\n]*\n" "" errors
       "${errors}")
if(NOT status EQUAL 0 OR NOT found MATCHES "^shlibs:Depends=([^\n]+)" OR NOT errors STREQUAL "")
  message(FATAL_ERROR "dpkg-shlibdeps ${CPACK_LUVIC_PROGRAM}: ${status}\n${errors}${found}")
endif()
set(depends "${CMAKE_MATCH_1}")
string(REPLACE ":${CPACK_LUVIC_CROSS_ARCHITECTURE}" "" depends "${depends}")
string(REPLACE "-${CPACK_LUVIC_CROSS_ARCHITECTURE}-cross" "" depends "${depends}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
