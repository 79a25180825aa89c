# Screen capture: the grab of a whole screen, and crop + JPEG + MD5 + save.
# Run under Xvfb at 1920x1080 for the grab figure; offscreen it measures the
# offscreen platform's copy.
if(TARGET lumora_capture)
  add_executable(capture_bench ${CMAKE_CURRENT_LIST_DIR}/CaptureBench.cpp)
  target_include_directories(capture_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/common)
  target_link_libraries(capture_bench PRIVATE Lumora::Capture benchmark::benchmark)
  if(LUMORA_BUILD_TESTS)
    add_test(NAME bench.capture_smoke COMMAND capture_bench --benchmark_min_time=0.01)
    set_tests_properties(bench.capture_smoke PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endif()
