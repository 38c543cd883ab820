# Script run by the vrk_installed_consumer test (cmake -P). Inputs: BUILD_DIR, PREFIX, PROJECT_SOURCE,
# PROJECT_BUILD, CXX_COMPILER, CXX_FLAGS, LINK_FLAGS, SHADOW_INCLUDE.

function(run_step description)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${description} failed (${result}):\n${output}\n${errors}")
  endif()
  set(step_output "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${PREFIX} ${PROJECT_BUILD})

run_step("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})
foreach(expected include/vrk/vrk.h lib/libvrk.so lib/cmake/vrk/vrkConfig.cmake lib/cmake/vrk/vrkTargets.cmake
                 lib/pkgconfig/vrk.pc)
  if(NOT EXISTS ${PREFIX}/${expected})
    message(FATAL_ERROR "the installed tree lacks ${expected}")
  endif()
endforeach()

# With find_package: the consumer asks for C++14, the target brings C++17.
run_step("configure consumer" ${CMAKE_COMMAND} -S ${PROJECT_SOURCE} -B ${PROJECT_BUILD}
         -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
         -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_CXX_FLAGS=${CXX_FLAGS} -DCMAKE_CXX_STANDARD=14
         -DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS} -DVRK_EXPECTED_PREFIX=${PREFIX})
run_step("build consumer" ${CMAKE_COMMAND} --build ${PROJECT_BUILD})
run_step("run consumer" ${PROJECT_BUILD}/vrk_consumer)
set(cmake_output "${step_output}")

# Without CMake: only PREFIX/include on the path, behind a folder of the program's own that holds
# headers named like vrk's (math/CVec3.h, format/FVector.h), which must not be taken.
separate_arguments(compile_flags UNIX_COMMAND "${CXX_FLAGS}")
separate_arguments(link_flags UNIX_COMMAND "${LINK_FLAGS}")
run_step("build consumer with the compiler alone" ${CXX_COMPILER} ${compile_flags} -std=c++17
         -I${SHADOW_INCLUDE} -I${PREFIX}/include ${PROJECT_SOURCE}/main.cpp -o ${PROJECT_BUILD}/vrk_consumer_plain
         ${link_flags} -L${PREFIX}/lib -lvrk -Wl,-rpath,${PREFIX}/lib)
run_step("run consumer built by the compiler alone" ${PROJECT_BUILD}/vrk_consumer_plain)
set(plain_output "${step_output}")

# With pkg-config, found through PKG_CONFIG_PATH only.
run_step("pkg-config" ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${PREFIX}/lib/pkgconfig PKG_CONFIG_LIBDIR=
         pkg-config --cflags --libs vrk)
string(STRIP "${step_output}" pkg_config_flags)
if(NOT pkg_config_flags MATCHES "-I${PREFIX}/lib/pkgconfig/../../include" AND
   NOT pkg_config_flags MATCHES "-I${PREFIX}/include")
  message(FATAL_ERROR "pkg-config names another include folder: ${pkg_config_flags}")
endif()
separate_arguments(pkg_config_flags UNIX_COMMAND "${pkg_config_flags}")
run_step("build consumer with pkg-config" ${CXX_COMPILER} ${compile_flags} -std=c++17 -I${SHADOW_INCLUDE}
         ${PROJECT_SOURCE}/main.cpp -o ${PROJECT_BUILD}/vrk_consumer_pkg_config ${pkg_config_flags} ${link_flags}
         -Wl,-rpath,${PREFIX}/lib)
run_step("run consumer built with pkg-config" ${PROJECT_BUILD}/vrk_consumer_pkg_config)
foreach(output "${cmake_output}" "${plain_output}" "${step_output}")
  if(NOT output MATCHES "vrk consumer: ok")
    message(FATAL_ERROR "a consumer did not end well:\n${output}")
  endif()
endforeach()
message("${cmake_output}")
