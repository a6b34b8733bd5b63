# Runs inside `cmake --install`: fills the manual pages in with the version and the folder of the
# shared description files under the prefix in use, then installs them. The install rule in
# CMakeLists.txt sets KVQ_PAGES, KVQ_PAGES_WORK, KVQ_MANDIR, KVQ_SHARED_DATADIR and KVQ_VERSION.
# The build runs it with -P and KVQ_FILL_ONLY=ON: the pages are written into KVQ_PAGES_WORK only.
function(kvq_installed_path relative result)
  if(IS_ABSOLUTE "${relative}")
    set(${result} "${relative}" PARENT_SCOPE)
  else()
    set(${result} "${CMAKE_INSTALL_PREFIX}/${relative}" PARENT_SCOPE)
  endif()
endfunction()

kvq_installed_path("${KVQ_SHARED_DATADIR}" KVQ_SHARED_DIR)
kvq_installed_path("${KVQ_MANDIR}/man1" pages_dir)
foreach(source ${KVQ_PAGES})
  get_filename_component(page "${source}" NAME_WLE)
  configure_file("${source}" "${KVQ_PAGES_WORK}/${page}" @ONLY)
  if(KVQ_FILL_ONLY)
    continue()
  endif()
  # file(INSTALL) adds DESTDIR and records the page in the install manifest.
  file(INSTALL DESTINATION "${pages_dir}" TYPE FILE FILES "${KVQ_PAGES_WORK}/${page}")
endforeach()
