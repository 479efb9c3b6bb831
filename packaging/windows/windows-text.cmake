# A text file as a Windows console shows it with type and more: code page 437, the host's own,
# and CR LF line ends (Notepad reads it too).
# cmake -DIN=<file> -DOUT=<file> -DICONV=<iconv> [-DGROFF=<groff>] -P windows-text.cmake; with
# GROFF, IN is a manual page, set as plain text in its Windows form (the register W set). A
# character code page 437 lacks stops the build.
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
file(WRITE ${OUT}.utf8 "${text}")
execute_process(COMMAND ${ICONV} -f UTF-8 -t CP437 INPUT_FILE ${OUT}.utf8 OUTPUT_FILE ${OUT}
  ERROR_VARIABLE complaint RESULT_VARIABLE status)
file(REMOVE ${OUT}.utf8)
if(NOT status EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "${IN} has a character code page 437 lacks: ${complaint}")
endif()
