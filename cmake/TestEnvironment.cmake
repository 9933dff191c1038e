# Where a test process finds the plug-ins. They are loaded by bare file name: normally the
# executable's RUNPATH names their folder, but under the sanitizers the runtime makes the dlopen
# call itself, so that RUNPATH does not apply and the folder goes on LD_LIBRARY_PATH instead.
# Elsewhere the variable is cleared, so RUNPATH decides as it does for users and no folder of the
# caller's own environment can stand in for the one a test needs.
# Gives one ENVIRONMENT_MODIFICATION entry in out_var.
function(zorvane_plugin_search out_var plugin_dir)
  if(ZORVANE_SANITIZE)
    set(${out_var} "LD_LIBRARY_PATH=set:${plugin_dir}" PARENT_SCOPE)
  else()
    set(${out_var} "LD_LIBRARY_PATH=unset:" PARENT_SCOPE)
  endif()
endfunction()

# For tests made with add_test that run a program of ours: the plug-in folder it needs (the real
# plug-ins unless PLUGIN_DIR says otherwise).
function(zorvane_test_plugins)
  cmake_parse_arguments(ZP "" "PLUGIN_DIR" "TESTS" ${ARGN})
  if(NOT ZP_PLUGIN_DIR)
    set(ZP_PLUGIN_DIR ${ZORVANE_PLUGIN_DIR})
  endif()
  zorvane_plugin_search(search ${ZP_PLUGIN_DIR})
  set_tests_properties(${ZP_TESTS} PROPERTIES ENVIRONMENT_MODIFICATION "${search}")
endfunction()
