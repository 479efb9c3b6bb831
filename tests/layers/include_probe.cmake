# Compiles one include of a layer that LIBRARY may not see, with the include roots LIBRARY's
# sources are compiled with, and fails unless the compiler cannot find it.
#   cmake -DCOMPILER=... -DROOTS="a;b" -DHEADER=common/short_text.hpp -P include_probe.cmake
string(MAKE_C_IDENTIFIER "${LIBRARY}_${HEADER}" name)
set(probe ${CMAKE_CURRENT_BINARY_DIR}/include_probe_${name}.cpp)
file(WRITE ${probe} "#include \"${HEADER}\"\n")
set(flags)
foreach(root IN LISTS ROOTS)
  list(APPEND flags -I${root})
endforeach()
execute_process(COMMAND ${COMPILER} -std=c++20 ${flags} -fsyntax-only ${probe}
  RESULT_VARIABLE status ERROR_VARIABLE errors)
if(status EQUAL 0)
  message(FATAL_ERROR "${LIBRARY} can include ${HEADER}, a layer it must not see")
endif()
if(NOT errors MATCHES "No such file")
  message(FATAL_ERROR "the probe failed for another reason:\n${errors}")
endif()
