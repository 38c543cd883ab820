# Script run by the vrk_installed_consumer test (cmake -P). Inputs: BUILD_DIR, PREFIX, PROJECT_SOURCE,
# PROJECT_BUILD, CXX_COMPILER, CXX_FLAGS, LINK_FLAGS.

function(run_step description)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${description} failed (${result}):\n${output}\n${errors}")
  endif()
  set(step_output "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${PREFIX} ${PROJECT_BUILD})

run_step("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})
foreach(expected include/vrk/vrk.h lib/libvrk.so lib/cmake/vrk/vrkConfig.cmake lib/cmake/vrk/vrkTargets.cmake)
  if(NOT EXISTS ${PREFIX}/${expected})
    message(FATAL_ERROR "the installed tree lacks ${expected}")
  endif()
endforeach()

run_step("configure consumer" ${CMAKE_COMMAND} -S ${PROJECT_SOURCE} -B ${PROJECT_BUILD}
         -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
         -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_CXX_FLAGS=${CXX_FLAGS}
         -DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS} -DVRK_EXPECTED_PREFIX=${PREFIX})
run_step("build consumer" ${CMAKE_COMMAND} --build ${PROJECT_BUILD})
run_step("run consumer" ${PROJECT_BUILD}/vrk_consumer)
message("${step_output}")
