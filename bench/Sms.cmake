# The SMS picker's speed goal: 2,000 contacts listed and painted within 50 ms.
if(TARGET lumora_smsui)
  add_executable(sms_bench ${CMAKE_CURRENT_LIST_DIR}/SmsBench.cpp)
  target_link_libraries(sms_bench PRIVATE Lumora::SmsUi benchmark::benchmark)
  if(LUMORA_BUILD_TESTS)
    add_test(NAME bench.sms_smoke COMMAND sms_bench --benchmark_min_time=0.01)
    set_tests_properties(bench.sms_smoke PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endif()
