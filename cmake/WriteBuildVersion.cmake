# Writes the header with the program's version text (app/BuildVersion.h.in), in script mode:
#   cmake -DVERSION=1.0 -DTEMPLATE=app/BuildVersion.h.in -DOUTPUT=<header> -P cmake/WriteBuildVersion.cmake
# It runs at every build (cmake/BuildVersion.cmake), so a SOURCE_DATE_EPOCH set or changed since the
# build folder was configured is taken up; the header is rewritten only when its text changes, so
# an unchanged one rebuilds nothing.
foreach(required VERSION TEMPLATE OUTPUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "WriteBuildVersion.cmake needs -D${required}=...")
  endif()
endforeach()

set(VANTOREL_VERSION_LINE_NUMBER "${VERSION}")
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
  # A moment that is not a plain count of seconds would silently become the build time.
  if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH must be a number of seconds since 1970-01-01 UTC, not \"${epoch}\"")
  endif()
  # string(TIMESTAMP) takes SOURCE_DATE_EPOCH as the current time. The month comes from a list, not
  # %b, so that no locale can change its name; the day is space-padded as the compiler's __DATE__.
  string(TIMESTAMP month_number "%m" UTC)
  string(TIMESTAMP day "%d" UTC)
  string(TIMESTAMP year_and_time "%Y %H:%M:%S" UTC)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  math(EXPR month_index "${month_number} - 1")
  list(GET months ${month_index} month)
  string(REGEX REPLACE "^0" " " day "${day}")
  set(VANTOREL_BUILD_MOMENT "\"${month} ${day} ${year_and_time}\"")
else()
  set(VANTOREL_BUILD_MOMENT "__DATE__ \" \" __TIME__")
endif()
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
