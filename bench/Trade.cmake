# The real-trade assistant's speed goals: a live instruction frame to the
# assistant computed and painted; the goods lookup list with every goods open.
if(TARGET lumora_tradeui AND TARGET lumora_roomsui)
  add_executable(trade_bench ${CMAKE_CURRENT_LIST_DIR}/TradeBench.cpp)
  target_link_libraries(trade_bench PRIVATE Lumora::TradeUi Lumora::RoomsUi benchmark::benchmark)
  add_dependencies(trade_bench lumora_goods_dictionary_db)
  if(LUMORA_BUILD_TESTS)
    add_test(NAME bench.trade_smoke COMMAND trade_bench --benchmark_min_time=0.01)
    set_tests_properties(bench.trade_smoke PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endif()
