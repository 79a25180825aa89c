# The transfer workers' speed: a large FTP upload and HTTP download over
# loopback against the curl command line on the same file, the memory they
# grow by, the number of progress reports and the GUI thread's longest stall.
if(TARGET lumora_transfer)
  add_executable(transfer_bench ${CMAKE_CURRENT_LIST_DIR}/TransferBench.cpp
                                ${CMAKE_SOURCE_DIR}/tests/transfer/PyServer.cpp
                                ${CMAKE_SOURCE_DIR}/tests/common/ScriptServer.cpp)
  target_include_directories(transfer_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/transfer
                                                    ${CMAKE_SOURCE_DIR}/tests/common)
  target_compile_definitions(transfer_bench PRIVATE LUMORA_TRANSFER_SCRIPTS="${CMAKE_SOURCE_DIR}/tests/transfer")
  target_link_libraries(transfer_bench PRIVATE Lumora::Transfer benchmark::benchmark)
  if(LUMORA_BUILD_TESTS)
    # A small file for the smoke run; the full figure uses 256 MiB.
    add_test(NAME bench.transfer_smoke COMMAND transfer_bench --benchmark_min_time=0.01)
    set_tests_properties(bench.transfer_smoke PROPERTIES ENVIRONMENT "LUMORA_TRANSFER_BENCH_MIB=4")
  endif()
endif()
