# Room music speed goals: where a start position lands (WAV, OGG, MP3), how
# far a late member's player is from the expert's, and a 200-piece music
# folder listed at once with every length within 2 s.
if(TARGET lumora_musicui)
  add_executable(music_bench ${CMAKE_CURRENT_LIST_DIR}/MusicBench.cpp
                             ${CMAKE_SOURCE_DIR}/tests/media/MusicTestAudio.cpp)
  target_include_directories(music_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/media)
  target_link_libraries(music_bench PRIVATE Lumora::MusicUi benchmark::benchmark)
  if(LUMORA_BUILD_TESTS)
    add_test(NAME bench.music_smoke COMMAND music_bench --benchmark_min_time=0.01)
    set_tests_properties(bench.music_smoke PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endif()
