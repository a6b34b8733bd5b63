# Installs the build into a fresh prefix and checks that every installed file is where users and
# the README expect it. Run as: cmake -DBUILD=<dir> -DPREFIX=<dir> -P check_install.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(path bin/kvq-ace bin/tzroster share/man/man1/kvq-ace.1 share/man/man1/tzroster.1
        share/kvq-editors/KVQ_ACE.DAT share/kvq-editors/KVQ_ROS.DAT)
  if(NOT EXISTS ${PREFIX}/${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
