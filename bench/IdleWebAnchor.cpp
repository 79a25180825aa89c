// The bare-Qt anchors of bench/IdleCpu.sh: a maximised window holding one
// web view with the given page and nothing else, left alone; with --clock
// also a status bar whose fixed-size label shows the time to the second, as
// the client's does (the floor of a program that shows seconds).
//   idle_web_anchor <address> [--clock]
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

int main(int argc, char** argv) {
    // As the client runs its pages: Qt Quick's software renderer.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QApplication app(argc, argv);
    QMainWindow window;
    auto* view = new QWebEngineView;
    view->load(QUrl(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("about:blank")));
    window.setCentralWidget(view);
    QTimer tick;
    if (argc > 2 && QByteArray(argv[2]) == "--clock") {
        auto* clock = new QLabel;
        clock->setFixedSize(200, clock->sizeHint().height());
        window.statusBar()->addWidget(clock);
        QObject::connect(&tick, &QTimer::timeout, clock, [clock] {
            clock->setText(QDateTime::currentDateTime().toString(
                QStringLiteral("yyyy-MM-dd  dddd  hh:mm:ss")));
        });
        tick.start(1000);
    }
    window.showMaximized();
    return app.exec();
}
