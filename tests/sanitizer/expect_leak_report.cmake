cmake_minimum_required(VERSION 3.25)
# Runs PROGRAM with MODE and passes only when the leak sanitizer reported the leak it makes on
# purpose and the program failed: a suppression that hid a leak of ours would pass it silently.
execute_process(COMMAND ${PROGRAM} ${MODE} RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
message("${err}")
if(status EQUAL 0)
  message(FATAL_ERROR "the leaking program exited with 0")
endif()
if(NOT err MATCHES "ERROR: LeakSanitizer: detected memory leaks")
  message(FATAL_ERROR "no leak report (exit status ${status})")
endif()
if(NOT err MATCHES "LoseAStringOfOurOwn")
  message(FATAL_ERROR "the report does not name the function that leaked")
endif()
