# The shell's speed goals: the login dialog's first paint after the process
# starts, and the contact tree built from a 2,000-contact list.
if(TARGET lumora_shell AND TARGET lumora)
  add_executable(shell_bench ShellBench.cpp)
  target_link_libraries(shell_bench PRIVATE Lumora::Shell benchmark::benchmark)
  target_compile_definitions(shell_bench PRIVATE LUMORA_PROGRAM="$<TARGET_FILE:lumora>")
  add_dependencies(shell_bench lumora)
  if(LUMORA_BUILD_TESTS)
    add_test(NAME bench.shell_smoke COMMAND shell_bench --benchmark_min_time=0.01)
    set_tests_properties(bench.shell_smoke PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endif()
