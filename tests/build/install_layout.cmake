# Installs a build into a fresh prefix and checks that every installed file is where users and
# the README expect it, and that the manual pages name the description files under that prefix.
# Run as: cmake -DBUILD=<dir> -DPREFIX=<dir> -P install_layout.cmake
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
foreach(page kvq-ace:KVQ_ACE.DAT tzroster:KVQ_ROS.DAT)
  string(REPLACE ":" ";" page ${page})
  list(GET page 0 program)
  list(GET page 1 description)
  file(READ ${PREFIX}/share/man/man1/${program}.1 text)
  string(FIND "${text}" "${PREFIX}/share/kvq-editors/${description}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${program}.1 does not name ${PREFIX}/share/kvq-editors/${description}")
  endif()
  if(text MATCHES "@[A-Z_]+@")
    message(FATAL_ERROR "${program}.1 keeps the placeholder ${CMAKE_MATCH_0}")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
