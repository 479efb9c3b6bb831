# Compiles discarded_results.cpp as it stands (it must compile) and once for each result it can
# drop (the compiler must refuse it for that result's [[nodiscard]]).
#   cmake -DCOMPILER=g++ -DSOURCE=src -P check_discarded.cmake
cmake_minimum_required(VERSION 3.25)
set(file ${CMAKE_CURRENT_LIST_DIR}/discarded_results.cpp)
set(compile ${COMPILER} -std=c++20 -fsyntax-only -Werror=unused-result -I ${SOURCE} ${file})
execute_process(COMMAND ${compile} RESULT_VARIABLE status ERROR_VARIABLE said)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "every result read, the file does not compile:\n${said}")
endif()
# Results of a type that must be read; then those of calls that must be read, whatever they give,
# which g++ (12) does not hold a virtual call to: clang++ does.
set(results OPEN READ SEEK CLOSE READ_AT WRITE FLUSH COMMIT STAGE_OUTCOME)
if(COMPILER MATCHES "clang")
  list(APPEND results RESERVE PLAN)
endif()
foreach(dropped IN LISTS results)
  execute_process(COMMAND ${compile} -DDISCARD_${dropped} RESULT_VARIABLE status
                  ERROR_VARIABLE said)
  if(status EQUAL 0 OR NOT said MATCHES "nodiscard")
    message(FATAL_ERROR "dropping the result (DISCARD_${dropped}) is not refused:\n${said}")
  endif()
endforeach()
