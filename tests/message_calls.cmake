# Builds message_calls.cpp once per case: case 0 (right calls) must compile,
# every wrong call (cases 1 to 5) must fail with an error on its own line.
# Run as: cmake -DCXX=compiler -DSOURCE=message_calls.cpp
#   "-DINCLUDES=dir;dir" -P message_calls.cmake
set(flags -std=c++17 -fsyntax-only)
foreach(dir IN LISTS INCLUDES)
  list(APPEND flags -I${dir})
endforeach()
file(READ "${SOURCE}" source)
foreach(case RANGE 0 5)
  execute_process(COMMAND ${CXX} ${flags} -DCASE=${case} ${SOURCE}
                  RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(case EQUAL 0)
    if(failed)
      message(FATAL_ERROR "the right calls do not build:\n${out}")
    endif()
  elseif(NOT failed)
    message(FATAL_ERROR "case ${case}: a wrong message call built")
  else()
    # The wrong call is the line after "#elif CASE == N".
    string(FIND "${source}" "#elif CASE == ${case}\n" at)
    string(SUBSTRING "${source}" 0 ${at} before)
    string(REGEX MATCHALL "\n" newlines "${before}")
    list(LENGTH newlines line)
    math(EXPR line "${line} + 2")
    if(at LESS 0 OR NOT out MATCHES "message_calls.cpp:${line}:[0-9]+: error")
      message(FATAL_ERROR "case ${case}: no error on line ${line}:\n${out}")
    endif()
  endif()
endforeach()
message("the right calls build; the 5 wrong ones do not")
