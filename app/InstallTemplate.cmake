# Installs the template of install.json with placeholder values to fill in. By default it goes beside
# the program (bin/); VANTOREL_INSTALL_TEMPLATE_DIR names another folder, relative to the install prefix
# or absolute (the Debian package puts it in /etc/vantorel, one of the folders the uploader looks in).
# An install.json already there (a configured installation) is left as it is.
set(VANTOREL_INSTALL_TEMPLATE_DIR "" CACHE STRING
    "Folder for the install.json template (relative to the prefix, or absolute); empty: beside the program")
if(VANTOREL_INSTALL_TEMPLATE_DIR)
  set(template_dir "${VANTOREL_INSTALL_TEMPLATE_DIR}")
else()
  set(template_dir "${CMAKE_INSTALL_BINDIR}")
endif()
install(CODE "
  set(target \"${template_dir}\")
  if(NOT IS_ABSOLUTE \"\${target}\")
    set(target \"\${CMAKE_INSTALL_PREFIX}/\${target}\")
  endif()
  if(NOT EXISTS \"\$ENV{DESTDIR}\${target}/install.json\")
    file(INSTALL \"${CMAKE_CURRENT_LIST_DIR}/install.template.json\" DESTINATION \"\${target}\" RENAME install.json)
  else()
    message(STATUS \"Keeping: \$ENV{DESTDIR}\${target}/install.json\")
  endif()
")
unset(template_dir)
