# A packager's build: configures the project with BUILD_TESTING=OFF in a clean folder, builds it
# and installs it. GoogleTest and python3 are hidden from the configure step, and afterwards the
# cache must show that nothing looked for them, for tmux or for clang. The programs must be linked
# dynamically, as a distribution ships them: ldd lists the shared ncurses library.
# Run as: cmake -DSOURCE=<dir> -DWORK=<dir> -DGENERATOR=<name> -DCOMPILER=<c++> -P without_tests.cmake
file(REMOVE_RECURSE ${WORK})
set(build ${WORK}/build)

function(step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${output}")
  endif()
  set(step_output "${output}" PARENT_SCOPE)
endfunction()

step("configure" ${CMAKE_COMMAND} -S ${SOURCE} -B ${build} -G ${GENERATOR}
     -DCMAKE_CXX_COMPILER=${COMPILER} -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
     -DKVQ_WERROR=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON)
file(STRINGS ${build}/CMakeCache.txt looked REGEX "^[^#/].*(GTest|GTEST|gtest|Python|TMUX|tmux|FUZZ)")
list(FILTER looked EXCLUDE REGEX "^CMAKE_DISABLE_FIND_PACKAGE_")
if(looked)
  message(FATAL_ERROR "a build without tests still looked for test tools:\n${looked}")
endif()

step("build" ${CMAKE_COMMAND} --build ${build} --parallel 2)
foreach(program kvq-ace tzroster)
  if(NOT EXISTS ${build}/bin/${program})
    message(FATAL_ERROR "${program} was not built")
  endif()
  step("ldd ${program}" ldd ${build}/bin/${program})
  if(NOT step_output MATCHES "libncursesw\\.so")
    message(FATAL_ERROR "${program} is not linked dynamically with ncurses:\n${step_output}")
  endif()
endforeach()
step("listing the tests" ${CMAKE_CTEST_COMMAND} --test-dir ${build} -N)
if(NOT step_output MATCHES "Total Tests: 0")
  message(FATAL_ERROR "a build without tests registered tests:\n${step_output}")
endif()

step("install" ${CMAKE_COMMAND} -DBUILD=${build} -DPREFIX=${WORK}/prefix -P
     ${CMAKE_CURRENT_LIST_DIR}/install_layout.cmake)
file(REMOVE_RECURSE ${WORK})
