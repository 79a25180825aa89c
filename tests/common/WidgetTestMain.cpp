#include <QApplication>
#include <gtest/gtest.h>

// Test main for window tests: a QApplication (offscreen in ctest) so widgets
// can be created, shown and driven.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // ctest's test discovery runs the executable without the tests'
    // environment: without a display, draw offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
