# The header app/BuildVersion.h with the version text of the version line, for TARGET: generated
# into the build folder at every build by cmake/WriteBuildVersion.cmake (SOURCE_DATE_EPOCH is read
# then). The project version is the one source of the version: the version line shows its
# major.minor, the packages and libvrk the whole of it, and scripts read it from
# <build>/project-version.txt.
function(vantorel_build_version_header target)
  set(header "${PROJECT_BINARY_DIR}/generated/app/BuildVersion.h")
  add_custom_target(${target}_build_version
    COMMAND "${CMAKE_COMMAND}" "-DVERSION=${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}"
            "-DTEMPLATE=${PROJECT_SOURCE_DIR}/app/BuildVersion.h.in" "-DOUTPUT=${header}"
            -P "${PROJECT_SOURCE_DIR}/cmake/WriteBuildVersion.cmake"
    BYPRODUCTS "${header}"
    VERBATIM)
  add_dependencies(${target} ${target}_build_version)
  target_include_directories(${target} PRIVATE "${PROJECT_BINARY_DIR}/generated")
endfunction()

file(WRITE "${PROJECT_BINARY_DIR}/project-version.txt" "${PROJECT_VERSION}\n")
