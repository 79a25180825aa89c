# The CRM windows over large tables, on SQLite and (when the server and
# driver are installed) on a private PostgreSQL, drawn offscreen:
#  crm_bench        100,000 customers with 300,000 follow-ups: the customer
#                   list's first page, search, re-sort and totals; the customer
#                   window's first screen, search, re-sort and memory
#  crm_users_bench  10,000 users and 100,000 customers: the user window's
#                   first screen, search and re-sort
if(TARGET lumora_crmui)
  foreach(bench crm_bench:CrmBench.cpp:crm_smoke crm_users_bench:CrmUsersBench.cpp:crm_users_smoke)
    string(REPLACE ":" ";" fields ${bench})
    list(GET fields 0 target)
    list(GET fields 1 source)
    list(GET fields 2 smoke)
    add_executable(${target} ${CMAKE_CURRENT_LIST_DIR}/${source}
                   ${CMAKE_SOURCE_DIR}/tests/crm/PgTestServer.cpp ${CMAKE_SOURCE_DIR}/tests/crm/PgTestServer.h)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/crm)
    target_compile_definitions(${target} PRIVATE LUMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    target_link_libraries(${target} PRIVATE Lumora::Crm Lumora::CrmUi Qt6::Widgets benchmark::benchmark)
    if(LUMORA_BUILD_TESTS)
      add_test(NAME bench.${smoke} COMMAND ${target} --benchmark_min_time=0.01 --crm-rows=2000)
    endif()
  endforeach()
endif()
