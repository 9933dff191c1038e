# Where things land, in the build tree and after install. Both trees share one relative layout
# (bin/ beside lib/zorvane/), so a program finds its plug-ins through one RUNPATH relative to
# itself, $ORIGIN/../lib/zorvane, wherever the tree is. Binaries are linked with that RUNPATH
# and installed unchanged: no absolute build folder and no empty entry (which the loader would
# take as the current folder, and the browser changes into every folder it shows).
include(GNUInstallDirs)

# Install destinations, relative to the prefix; every install rule uses one of these.
set(ZORVANE_INSTALL_BIN_DIR ${CMAKE_INSTALL_BINDIR})
set(ZORVANE_INSTALL_PLUGIN_DIR lib/zorvane) # private: plug-ins and the memory-handle library
set(ZORVANE_INSTALL_APPLICATIONS_DIR ${CMAKE_INSTALL_DATADIR}/applications)
set(ZORVANE_INSTALL_MIME_DIR ${CMAKE_INSTALL_DATADIR}/mime/packages)
set(ZORVANE_INSTALL_ICON_DIR ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
set(ZORVANE_INSTALL_METAINFO_DIR ${CMAKE_INSTALL_DATADIR}/metainfo)
set(ZORVANE_INSTALL_MAN1_DIR ${CMAKE_INSTALL_MANDIR}/man1)
set(ZORVANE_INSTALL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/zorvane)

# The build tree mirrors the installed bin/ and plug-in folder.
set(ZORVANE_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(ZORVANE_PLUGIN_DIR ${CMAKE_BINARY_DIR}/${ZORVANE_INSTALL_PLUGIN_DIR})
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${ZORVANE_BIN_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${ZORVANE_PLUGIN_DIR})
set(CMAKE_INSTALL_RPATH_USE_LINK_PATH OFF)

# The program and the plug-ins it loads at run time, and nothing else: what scripts/run.sh builds.
add_custom_target(zorvane_runtime)
# Every picture plug-in, for the tests and tools that load them all.
add_custom_target(zorvane_plugins)

# An executable that loads plug-ins by bare file name.
function(zorvane_plugin_host target)
  file(RELATIVE_PATH plugins_from_bin ${ZORVANE_BIN_DIR} ${ZORVANE_PLUGIN_DIR})
  set_target_properties(${target} PROPERTIES
    BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "\$ORIGIN/${plugins_from_bin}")
endfunction()

# A plug-in: a shared object with an exact file name such as ifjpeg.spi, next to the memory-handle
# library it links.
function(zorvane_plugin target file_stem)
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX ".spi" OUTPUT_NAME ${file_stem}
    LIBRARY_OUTPUT_DIRECTORY ${ZORVANE_PLUGIN_DIR}
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden
    BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "\$ORIGIN")
  target_link_libraries(${target} PRIVATE zorvane_spi_common zorvane_memhandle)
  install(TARGETS ${target} LIBRARY DESTINATION ${ZORVANE_INSTALL_PLUGIN_DIR})
  add_dependencies(zorvane_runtime ${target})
  add_dependencies(zorvane_plugins ${target})
endfunction()

# A GoogleTest executable run by CTest. QT: it gets a QApplication (offscreen) in its main();
# VCL: the program's own Qt application instead, as the window layer and the windows need.
# PLUGIN_DIR: the plug-in folder its tests load from, when not the real plug-ins'.
function(zorvane_test target)
  cmake_parse_arguments(ZT "QT;VCL" "PLUGIN_DIR" "SOURCES;LIBS;LABELS" ${ARGN})
  if(ZT_VCL)
    add_executable(${target} ${ZORVANE_TEST_MAIN_VCL} ${ZT_SOURCES})
    target_link_libraries(${target} PRIVATE zorvane_vcl Qt6::Widgets Qt6::Test)
  elseif(ZT_QT)
    add_executable(${target} ${ZORVANE_TEST_MAIN_QT} ${ZT_SOURCES})
    target_link_libraries(${target} PRIVATE Qt6::Widgets Qt6::Test)
  else()
    add_executable(${target} ${ZORVANE_TEST_MAIN_PLAIN} ${ZT_SOURCES})
  endif()
  target_link_libraries(${target} PRIVATE ${ZT_LIBS} zorvane_test_support GTest::gtest)
  zorvane_plugin_host(${target})
  set(labels unit)
  if(ZT_LABELS)
    set(labels ${ZT_LABELS})
  endif()
  if(NOT ZT_PLUGIN_DIR)
    set(ZT_PLUGIN_DIR ${ZORVANE_PLUGIN_DIR})
  endif()
  zorvane_plugin_search(plugin_search ${ZT_PLUGIN_DIR})
  # One value per property: the discovered tests' properties cannot carry a list. Parameterised
  # cases are named by their name generators; their printed values stay out of the CTest names.
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES LABELS "${labels}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               ENVIRONMENT_MODIFICATION "${plugin_search}")
endfunction()
