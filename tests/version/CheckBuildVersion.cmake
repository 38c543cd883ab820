# Runs cmake/WriteBuildVersion.cmake as the build does, with SOURCE_DATE_EPOCH set to each moment
# below, unset, and malformed, and checks the version text the header defines.
#   cmake -DSOURCE_DIR=<tree> -DWORK_DIR=<scratch folder> -P CheckBuildVersion.cmake
set(header "${WORK_DIR}/BuildVersion.h")
file(REMOVE_RECURSE "${WORK_DIR}")
set(failures 0)

# write_header(RESULT_VARIABLE ERROR_VARIABLE ENV_ARGUMENT): ENV_ARGUMENT is for `cmake -E env`.
function(write_header result_variable error_variable env_argument)
  file(REMOVE "${header}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "${env_argument}"
                          "${CMAKE_COMMAND}" -DVERSION=1.0 "-DTEMPLATE=${SOURCE_DIR}/app/BuildVersion.h.in"
                          "-DOUTPUT=${header}" -P "${SOURCE_DIR}/cmake/WriteBuildVersion.cmake"
                  RESULT_VARIABLE result ERROR_VARIABLE error)
  set(${result_variable} "${result}" PARENT_SCOPE)
  set(${error_variable} "${error}" PARENT_SCOPE)
endfunction()

function(fail message)
  message(SEND_ERROR "${message}")
endfunction()

# What the header defines the version text as.
function(version_text output)
  set(text "(no header)")
  if(EXISTS "${header}")
    file(STRINGS "${header}" line REGEX "^#define VANTOREL_VERSION_TEXT ")
    string(REGEX REPLACE "^#define VANTOREL_VERSION_TEXT " "" text "${line}")
  endif()
  set(${output} "${text}" PARENT_SCOPE)
endfunction()

# epoch | the expected text (the day is space-padded below 10)
set(cases
  "1607600186|\"1.0 \" \"Dec 10 2020 11:36:26\""
  "1614928089|\"1.0 \" \"Mar  5 2021 07:08:09\""
  "0|\"1.0 \" \"Jan  1 1970 00:00:00\""
  "2147483648|\"1.0 \" \"Jan 19 2038 03:14:08\"")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 epoch)
  list(GET fields 1 expected)
  write_header(result error "SOURCE_DATE_EPOCH=${epoch}")
  if(NOT result EQUAL 0)
    fail("SOURCE_DATE_EPOCH=${epoch}: the header was not written: ${error}")
    continue()
  endif()
  version_text(text)
  if(NOT text STREQUAL expected)
    fail("SOURCE_DATE_EPOCH=${epoch}: version text ${text}, expected ${expected}")
  endif()
endforeach()

# Without it (or empty) the compiler's date and time of the build.
foreach(env_argument "--unset=SOURCE_DATE_EPOCH" "SOURCE_DATE_EPOCH=")
  write_header(result error "${env_argument}")
  version_text(text)
  if(NOT result EQUAL 0 OR NOT text STREQUAL "\"1.0 \" __DATE__ \" \" __TIME__")
    fail("${env_argument}: version text ${text} (${error})")
  endif()
endforeach()

# A moment that is no count of seconds stops the build instead of becoming the build time.
foreach(epoch "yesterday" "-5" "1607600186.5")
  write_header(result error "SOURCE_DATE_EPOCH=${epoch}")
  if(result EQUAL 0 OR EXISTS "${header}" OR NOT error MATCHES "SOURCE_DATE_EPOCH must be a number")
    fail("SOURCE_DATE_EPOCH=${epoch} was accepted (${error})")
  endif()
endforeach()
