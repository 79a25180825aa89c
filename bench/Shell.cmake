# The shell's speed goals: the login dialog's first paint after the process
# starts (beside a bare Qt dialog; under xvfb-run also on X11), and the
# contact tree built from a 2,000-contact list.
if(TARGET lumora_shell AND TARGET lumora)
  # The bare-Qt anchor of the start-up benchmark.
  add_executable(bare_dialog_probe BareDialogProbe.cpp)
  target_link_libraries(bare_dialog_probe PRIVATE Qt6::Widgets)
  add_executable(shell_bench ShellBench.cpp)
  target_link_libraries(shell_bench PRIVATE Lumora::Shell benchmark::benchmark)
  target_compile_definitions(shell_bench PRIVATE LUMORA_PROGRAM="$<TARGET_FILE:lumora>"
    BARE_DIALOG_PROBE="$<TARGET_FILE:bare_dialog_probe>")
  add_dependencies(shell_bench lumora bare_dialog_probe)
  if(LUMORA_BUILD_TESTS)
    add_test(NAME bench.shell_smoke COMMAND shell_bench --benchmark_min_time=0.01)
    set_tests_properties(bench.shell_smoke PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endif()
