# hb_bench(<name> <sources>... LIBS <libraries>...): a benchmark program. It prints its ratios
# and exits non-zero when a target does not hold. CTest runs it once with --smoke (a tiny size,
# no targets) so that it cannot rot; scripts/bench runs the real thing.
function(hb_bench name)
  cmake_parse_arguments(B "" "" "LIBS" ${ARGN})
  add_executable(${name} ${B_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${B_LIBS} hb_options)
  if(HB_BUILD_TESTS)
    add_test(NAME bench.${name}.smoke COMMAND ${name} --smoke)
    set_tests_properties(bench.${name}.smoke PROPERTIES TIMEOUT 300
      ENVIRONMENT "HBXMLEXPORT_EVENTLOG=stderr")
  endif()
endfunction()
