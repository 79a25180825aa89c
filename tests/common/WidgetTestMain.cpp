#include <QApplication>
#include <gtest/gtest.h>

// Test main for window tests: a QApplication (offscreen in ctest) so widgets
// can be created, shown and driven.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
