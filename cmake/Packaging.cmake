# The Debian package of vantorel, made by CPack from a build configured with CMAKE_INSTALL_PREFIX=/usr
# and VANTOREL_INSTALL_TEMPLATE_DIR=/etc/vantorel (scripts/package).
# The package holds what `cmake --install` installs with that prefix: the programs, libvrk, its headers
# and CMake package, the Python module vrk (for Debian's python3), and the install.json template, which
# is a dpkg conffile (a filled-in one survives upgrades and removal). Native Linux builds only.
if(NOT TARGET vantorel OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR CMAKE_CROSSCOMPILING)
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantorel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vantorel project")
set(CPACK_PACKAGE_CONTACT "Vantorel maintainers <maintainers@vantorel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console uploader for the Kestrova render service, and the vrk library")
# The package lays out the tree the build was configured for (GNUInstallDirs chose its folders from
# CMAKE_INSTALL_PREFIX). The template's folder may be absolute (/etc/...), so CPack installs with
# DESTDIR into its staging folder.
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # vantorel_<version>_<architecture>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The summary is the first line of the Description field; this is the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "vantorel hands a finished render package to the Kestrova cloud rendering
service: login, render job, upload of the package and submission of the task.
Fill in /etc/vantorel/install.json (service addresses and application keys).
.
vrk (libvrk.so) reads and writes the scene and task files of such packages;
vrktool prints them as JSON and rewrites them. The headers and the CMake package
(find_package(vrk CONFIG), target vrk::vrk) are included.
.
The Python module vrk (import vrk, with python3 and python3-numpy) reads and
writes the same files with mesh data as numpy arrays, and checks packages.")
# Depends from the libraries the programs link (dpkg-shlibdeps, which finds libvrk in the package
# itself and leaves it out).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Python module is built for the interpreter of this release and needs numpy; the programs need
# neither, so they are only suggested.
if(TARGET vrk_python)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "${VRK_PYTHON_DEBIAN_DEPENDS}")
endif()
# A shlibs file for libvrk.so.1, and the ldconfig trigger that comes with it.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The template (app/InstallTemplate.cmake) is a conffile, wherever it is installed.
if(VANTOREL_INSTALL_TEMPLATE_DIR)
  set(package_template_dir "${VANTOREL_INSTALL_TEMPLATE_DIR}")
else()
  set(package_template_dir "${CMAKE_INSTALL_BINDIR}")
endif()
if(NOT IS_ABSOLUTE "${package_template_dir}")
  set(package_template_dir "${CMAKE_INSTALL_PREFIX}/${package_template_dir}")
endif()
file(WRITE "${PROJECT_BINARY_DIR}/debian/conffiles" "${package_template_dir}/install.json\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${PROJECT_BINARY_DIR}/debian/conffiles")
unset(package_template_dir)

include(CPack)
