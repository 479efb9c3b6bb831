# Run by cpack after it made the zip: the zip made again with its files in byte order, as cpack
# takes them in the order the file system lists them, which differs from one file system to the
# next. Their times are SOURCE_DATE_EPOCH's where it is set (scripts/release sets it).
file(GLOB_RECURSE members LIST_DIRECTORIES false RELATIVE "${CPACK_TOPLEVEL_DIRECTORY}"
     "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(zip IN LISTS CPACK_PACKAGE_FILES)
  file(REMOVE "${zip}")
  # A zip's times are the packer's local time: in UTC, a zip packed in Tokyo is the same as one
  # packed in London.
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC
                          "${CMAKE_COMMAND}" -E tar cf "${zip}" --format=zip -- ${members}
                  WORKING_DIRECTORY "${CPACK_TOPLEVEL_DIRECTORY}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${zip}: ${status}")
  endif()
endforeach()
