# The customer list over 100,000 customers with 300,000 follow-ups, on
# SQLite and (when the server and driver are installed) on a private
# PostgreSQL: first page, search, re-sort and totals; the customer window's
# first screen, search, re-sort and memory, drawn offscreen.
if(TARGET lumora_crmui)
  add_executable(crm_bench ${CMAKE_CURRENT_LIST_DIR}/CrmBench.cpp
                 ${CMAKE_SOURCE_DIR}/tests/crm/PgTestServer.cpp ${CMAKE_SOURCE_DIR}/tests/crm/PgTestServer.h)
  target_include_directories(crm_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/crm)
  target_compile_definitions(crm_bench PRIVATE LUMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_libraries(crm_bench PRIVATE Lumora::Crm Lumora::CrmUi Qt6::Widgets benchmark::benchmark)
  if(LUMORA_BUILD_TESTS)
    add_test(NAME bench.crm_smoke COMMAND crm_bench --benchmark_min_time=0.01 --crm-rows=2000)
  endif()
endif()
