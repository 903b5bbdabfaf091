# hb_test(<name> <sources>... [OWN_MAIN] [UI] LIBS <libraries>...): one test program; each
# GoogleTest case is a CTest test of its own. The program's main makes a QCoreApplication unless
# OWN_MAIN. Programs not marked UI are core tests and must link no widget library.
# HB_SOURCE_DIR and HB_BINARY_DIR tell the tests where the tree and the built program are.
function(hb_test name)
  cmake_parse_arguments(T "OWN_MAIN;UI" "" "LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE hb_test_support ${T_LIBS} hb_options)
  if(NOT T_OWN_MAIN)
    target_link_libraries(${name} PRIVATE hb_test_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    HB_SOURCE_DIR="${PROJECT_SOURCE_DIR}" HB_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120
    ENVIRONMENT "HBXMLEXPORT_EVENTLOG=stderr;QT_QPA_PLATFORM=offscreen")
  if(NOT T_UI)
    set_property(GLOBAL APPEND PROPERTY HB_CORE_TEST_PROGRAMS ${name})
  endif()
endfunction()
