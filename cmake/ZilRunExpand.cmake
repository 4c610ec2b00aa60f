# Runs zil-expand for zil_add_table (ZilTable.cmake): writes its standard
# output to ZIL_OUTPUT, replacing the file only when the run succeeded, so
# that a failed run leaves no partial header and the build stops with
# zil-expand's message.
set(args --data --cpp "${ZIL_NAME}")
if(ZIL_FAST)
  list(APPEND args --fast)
endif()
if(ZIL_VALUE_TYPE)
  list(APPEND args --value-type "${ZIL_VALUE_TYPE}")
endif()
list(APPEND args "${ZIL_KIND}")
set(partial "${ZIL_OUTPUT}.partial")
get_filename_component(dir "${ZIL_OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
execute_process(
  COMMAND "${ZIL_EXPAND}" ${args} "${ZIL_DATA}"
  OUTPUT_FILE "${partial}"
  ERROR_VARIABLE message
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${partial}")
  message(FATAL_ERROR "zil-expand failed on ${ZIL_DATA}:\n${message}")
endif()
file(RENAME "${partial}" "${ZIL_OUTPUT}")
