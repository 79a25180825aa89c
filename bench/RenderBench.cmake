# Fragment builders and the HTML sanitiser.
if(TARGET lumora_render)
  add_executable(render_bench ${CMAKE_CURRENT_LIST_DIR}/RenderBench.cpp)
  target_link_libraries(render_bench PRIVATE Lumora::Render benchmark::benchmark)
  if(LUMORA_BUILD_TESTS)
    add_test(NAME bench.render_smoke COMMAND render_bench --benchmark_min_time=0.01)
  endif()
endif()
