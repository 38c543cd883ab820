# vantorel_fuzz_uses_vrktool(SOURCE VARIABLE): sets VARIABLE to TRUE when the fuzz target SOURCE
# includes a header of vrktool's own (the printed forms of the package check's report), so it needs
# that code besides vrk; FALSE otherwise.
function(vantorel_fuzz_uses_vrktool source variable)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(STRINGS ${source} vrktool_includes REGEX "^#include \"CheckReportOutput.h\"")
  if(vrktool_includes)
    set(${variable} TRUE PARENT_SCOPE)
  else()
    set(${variable} FALSE PARENT_SCOPE)
  endif()
endfunction()
