# A text file as Windows' Notepad reads it: CR LF line ends, UTF-8 marked as such at its start.
# cmake -DIN=<file> -DOUT=<file> [-DGROFF=<groff>] -P windows-text.cmake; with GROFF, IN is a
# manual page, set as plain text in its Windows form (the register W set).
if(GROFF)
  execute_process(COMMAND ${GROFF} -man -Tutf8 -P-c -P-b -P-u -rLL=78n -rW1 ${IN}
    OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "groff could not set ${IN} (${status})")
  endif()
else()
  file(READ ${IN} text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 byte_order_mark)
file(WRITE ${OUT} "${byte_order_mark}${text}")
