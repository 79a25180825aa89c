# The file-share window's speed goal: a 500-file list answer to painted.
if(TARGET lumora_transferui)
  add_executable(fileshare_bench ${CMAKE_CURRENT_LIST_DIR}/FileShareBench.cpp)
  target_link_libraries(fileshare_bench PRIVATE Lumora::TransferUi benchmark::benchmark)
  if(LUMORA_BUILD_TESTS)
    add_test(NAME bench.fileshare_smoke COMMAND fileshare_bench --benchmark_min_time=0.01)
    set_tests_properties(bench.fileshare_smoke PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endif()
