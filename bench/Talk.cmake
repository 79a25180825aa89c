# The talk window's speed goals: the first message from a new contact to a
# painted window; a burst of 1,000 messages into one window and the history.
if(TARGET lumora_shell)
  add_executable(talk_bench ${CMAKE_CURRENT_LIST_DIR}/TalkBench.cpp)
  target_link_libraries(talk_bench PRIVATE Lumora::Shell benchmark::benchmark)
  if(LUMORA_BUILD_TESTS)
    add_test(NAME bench.talk_smoke COMMAND talk_bench --benchmark_min_time=0.01)
    set_tests_properties(bench.talk_smoke PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endif()
