# Local history: live inserts (with the search index), paging through a
# large family, and searching 1,000,000 messages (the smoke run a small
# history).
add_executable(history_bench ${CMAKE_CURRENT_LIST_DIR}/HistoryBench.cpp)
target_link_libraries(history_bench PRIVATE Lumora::History benchmark::benchmark)

if(LUMORA_BUILD_TESTS)
  add_test(NAME bench.history_smoke
           COMMAND history_bench --benchmark_min_time=0.01 --search-rows=5000)
endif()
