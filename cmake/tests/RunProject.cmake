# Runs one of the small CMake projects of zil's CMake tests (cmake -P):
# configures PROJECT in a fresh BINARY folder with the options in ARGS
# (separated by "|"), builds it, and runs the program RUN (a path in BINARY)
# if given. EXPECT says what must happen: `pass` (every step succeeds),
# `configure_error` or `build_error` (that step fails, and its output matches
# the regular expression MATCH, blanks and line breaks read as one space).
file(REMOVE_RECURSE "${BINARY}")
string(REPLACE "|" ";" args "${ARGS}")

function(step name)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(output "${out}${err}")
  if(EXPECT STREQUAL "${name}_error")
    if(status EQUAL 0)
      message(FATAL_ERROR "the ${name} step should fail, and it succeeded:\n${output}")
    endif()
    # CMake wraps its messages: runs of blanks and line breaks match one space.
    string(REGEX REPLACE "[ \t\r\n]+" " " flat "${output}")
    if(NOT flat MATCHES "${MATCH}")
      message(FATAL_ERROR "the ${name} step failed without matching \"${MATCH}\":\n${output}")
    endif()
    message(STATUS "the ${name} step failed as expected:\n${output}")
    set(done TRUE PARENT_SCOPE)
    return()
  endif()
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the ${name} step failed:\n${output}")
  endif()
endfunction()

set(done FALSE)
step(configure "${CMAKE_COMMAND}" -S "${PROJECT}" -B "${BINARY}" -G "${GENERATOR}" ${args})
if(NOT done)
  step(build "${CMAKE_COMMAND}" --build "${BINARY}")
endif()
if(NOT done AND RUN)
  step(run "${BINARY}/${RUN}")
endif()
if(NOT done AND NOT EXPECT STREQUAL "pass")
  message(FATAL_ERROR "expected a ${EXPECT}, and every step succeeded")
endif()
