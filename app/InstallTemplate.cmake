# Installs the template of install.json beside the program, with placeholder values to fill in.
# An install.json already there (a configured installation) is left as it is.
install(CODE "
  set(target \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  if(NOT EXISTS \"\$ENV{DESTDIR}\${target}/install.json\")
    file(INSTALL \"${CMAKE_CURRENT_LIST_DIR}/install.template.json\" DESTINATION \"\${target}\" RENAME install.json)
  else()
    message(STATUS \"Keeping: \$ENV{DESTDIR}\${target}/install.json\")
  endif()
")
