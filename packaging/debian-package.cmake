# Run by cpack on the staged files, before it packs them: for a .deb it does what Debian's
# dh_compress, dh_strip and dh_installchangelogs would, so that `cmake --install` stays plain.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(usr "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${usr}/share/doc/luvic")

# The changelog must tell of the version being packed, or the package lies about its history. The
# Raspberry Pi's build of a revision (4.02-1+rpi1) adds its own entry above that revision's.
set(version "${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
file(READ "${CPACK_LUVIC_CHANGELOG}" changelog)
if(CPACK_LUVIC_BUILD_CHANGELOG)
  file(READ "${CPACK_LUVIC_BUILD_CHANGELOG}" entry)
  string(PREPEND changelog "${entry}\n")
endif()
string(REGEX MATCH "^[^\n]*" top "${changelog}")
string(FIND "${top}" "luvic (${version}) " at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "the changelog starts with \"${top}\": add an entry for ${version}")
endif()

# The Depends: line comes from dpkg-shlibdeps, which cpack finds the program for with file(1).
# Without either, cpack stops with a riddle or packs a .deb that depends on nothing: neither.
# (A cross build's comes from readelf, see cross-depends.cmake.)
set(tools dpkg-shlibdeps:dpkg-dev file:file)
if(CPACK_LUVIC_CROSS_ARCHITECTURE)
  set(tools)
endif()
foreach(tool IN LISTS tools)
  string(REPLACE ":" ";" tool "${tool}")
  list(GET tool 0 program)
  list(GET tool 1 package)
  find_program(found_${program} ${program})
  if(NOT found_${program})
    message(FATAL_ERROR "${program} is needed for the package's Depends: line "
                        "(Debian: apt-get install ${package})")
  endif()
endforeach()

if(CPACK_LUVIC_STATIC_RUNTIME AND NOT CPACK_LUVIC_CROSS_ARCHITECTURE)  # see cross-depends.cmake
  message(WARNING "this build links the C++ runtime in; a Debian package should use the "
                  "system's: configure with -DLUVIC_STATIC_RUNTIME=OFF")
endif()

# gzip -n leaves out the name and time stamp, so the same tree packs to the same bytes.
function(gzip_into source target)
  execute_process(COMMAND gzip -9nc "${source}" OUTPUT_FILE "${target}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${source}: ${status}")
  endif()
  # Made here, the file would otherwise take the packager's umask.
  file(CHMOD "${target}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

set(manual "${usr}/share/man/man1/luvic.1")
gzip_into("${manual}" "${manual}.gz")
file(REMOVE "${manual}")
file(WRITE "${doc}/changelog.Debian" "${changelog}")
gzip_into("${doc}/changelog.Debian" "${doc}/changelog.Debian.gz")
file(REMOVE "${doc}/changelog.Debian")

set(overrides "${usr}/share/lintian/overrides")
file(MAKE_DIRECTORY "${overrides}")
file(COPY_FILE "${CPACK_LUVIC_LINTIAN_OVERRIDES}" "${overrides}/luvic")
file(CHMOD "${overrides}/luvic" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The packager's umask must not reach the package: every directory is 0755.
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
    file(CHMOD "${entry}" DIRECTORY_PERMISSIONS
         OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()

# The compiler's notes (.comment, .note) are of no use in an installed program.
execute_process(COMMAND "${CPACK_LUVIC_STRIP}" --remove-section=.comment --remove-section=.note
                        "${usr}/bin/luvic" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CPACK_LUVIC_STRIP} ${usr}/bin/luvic: ${status}")
endif()
