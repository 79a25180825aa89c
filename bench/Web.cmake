# Launch to first paint of a window with web pages that are not open yet,
# against a plain window and one whose page is open (the browser engine's
# start-up). The probes are started as child processes, one per iteration.
add_executable(web_paint_probe WebPaintProbe.cpp)
target_compile_definitions(web_paint_probe PRIVATE WEB_PROBE_WITH_WEB)
target_link_libraries(web_paint_probe PRIVATE Lumora::Web)
add_executable(web_paint_probe_bare WebPaintProbe.cpp)
target_link_libraries(web_paint_probe_bare PRIVATE Qt6::Widgets)

# The anchor of bench/IdleCpu.sh: a bare web view with the guide page.
find_package(Qt6 REQUIRED COMPONENTS WebEngineWidgets)
add_executable(idle_web_anchor IdleWebAnchor.cpp)
target_link_libraries(idle_web_anchor PRIVATE Qt6::WebEngineWidgets)

add_executable(web_bench WebBench.cpp)
target_compile_definitions(web_bench PRIVATE WEB_PROBE_DIR="$<TARGET_FILE_DIR:web_paint_probe>")
target_link_libraries(web_bench PRIVATE Qt6::Core benchmark::benchmark)
add_dependencies(web_bench web_paint_probe web_paint_probe_bare)

if(LUMORA_BUILD_TESTS)
  add_test(NAME bench.web_smoke COMMAND web_bench --benchmark_min_time=0.01)
  set_tests_properties(bench.web_smoke PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1"
    LABELS webengine)
endif()
