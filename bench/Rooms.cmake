# The rooms' speed goals: the room list from the server's frames to painted,
# an entry answer to a usable room window, one live message to pane and history.
if(TARGET lumora_roomsui)
  add_executable(rooms_bench ${CMAKE_CURRENT_LIST_DIR}/RoomsBench.cpp)
  target_link_libraries(rooms_bench PRIVATE Lumora::RoomsUi benchmark::benchmark)
  if(LUMORA_BUILD_TESTS)
    add_test(NAME bench.rooms_smoke COMMAND rooms_bench --benchmark_min_time=0.01)
    set_tests_properties(bench.rooms_smoke PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endif()
