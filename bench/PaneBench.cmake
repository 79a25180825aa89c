# The message pane: a burst of fragments, one live append, memory of many panes.
if(TARGET lumora_panes)
  add_executable(pane_bench ${CMAKE_CURRENT_LIST_DIR}/PaneBench.cpp)
  target_link_libraries(pane_bench PRIVATE Lumora::Panes benchmark::benchmark)
  if(LUMORA_BUILD_TESTS)
    add_test(NAME bench.pane_smoke COMMAND pane_bench --benchmark_min_time=0.01)
    set_tests_properties(bench.pane_smoke PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endif()
