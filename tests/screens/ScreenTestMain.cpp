#include "TwoScreens.h"

#include <QApplication>
#include <QTemporaryFile>
#include <gtest/gtest.h>

// Window tests on two offscreen screens side by side: a small one (the
// primary) and the common laptop size next to it. Another platform named in
// QT_QPA_PLATFORM (xcb, for pictures under Xvfb) is left as it is.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen") {
        QApplication app(argc, argv);
        return RUN_ALL_TESTS();
    }
    QTemporaryFile config;
    if (!config.open())
        return 2;
    config.write(QStringLiteral(R"({"screens":[
        {"name":"%1","x":0,"y":0,"width":800,"height":600},
        {"name":"%2","x":800,"y":0,"width":1024,"height":768}]})")
                     .arg(TwoScreens::Small, TwoScreens::Large)
                     .toUtf8());
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
