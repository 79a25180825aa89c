# Load benchmark of the reference server: a plain program (it drives a server
# process over TCP, which Google Benchmark's loop does not fit), run by
# bench/ServerLoad.sh for the figures. Only a tiny smoke run goes to ctest.
add_executable(server_load ${CMAKE_CURRENT_LIST_DIR}/ServerLoad.cpp)
target_link_libraries(server_load PRIVATE Lumora::Protocol Qt6::Core Qt6::Network)
add_dependencies(server_load lumora-server)

if(LUMORA_BUILD_TESTS)
  add_test(NAME bench.server_load_smoke
           COMMAND server_load --clients 4 --seconds 1 --interval-ms 200)
  add_test(NAME bench.server_load_tls_smoke
           COMMAND server_load --clients 4 --seconds 1 --interval-ms 200 --tls)
endif()
