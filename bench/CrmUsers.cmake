# The user window over 10,000 users and 100,000 customers, on SQLite and
# (when the server and driver are installed) on a private PostgreSQL: first
# screen, search and re-sort, drawn offscreen.
if(TARGET lumora_crmui)
  add_executable(crm_users_bench ${CMAKE_CURRENT_LIST_DIR}/CrmUsersBench.cpp
                 ${CMAKE_SOURCE_DIR}/tests/crm/PgTestServer.cpp ${CMAKE_SOURCE_DIR}/tests/crm/PgTestServer.h)
  target_include_directories(crm_users_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/crm)
  target_compile_definitions(crm_users_bench PRIVATE LUMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_libraries(crm_users_bench PRIVATE Lumora::Crm Lumora::CrmUi Qt6::Widgets benchmark::benchmark)
  if(LUMORA_BUILD_TESTS)
    add_test(NAME bench.crm_users_smoke COMMAND crm_users_bench --benchmark_min_time=0.01 --crm-rows=2000)
  endif()
endif()
