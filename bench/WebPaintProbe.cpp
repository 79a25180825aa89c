// Start-up probe for the web benchmark: a main window with a tab control is
// shown and the program ends at its first paint, printing the nanoseconds
// from its launch (CLOCK_MONOTONIC, given by the launcher as argv[1]).
//   argv[2] "main"   : ends on entering main(), before any window
//   argv[2] "none"   : the window alone (built without the web library too)
//   argv[2] "closed" : a web page waits in a tab that is not shown
//   argv[2] "open"   : the web page is the shown tab, so its browser starts
#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

#ifdef WEB_PROBE_WITH_WEB
#include "WebPageFactory.h"
#endif

namespace {

long long NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

long long GLaunch = 0;

class TProbeWindow : public QTabWidget {
protected:
    void paintEvent(QPaintEvent* event) override {
        QTabWidget::paintEvent(event);
        std::printf("%lld\n", NowNs() - GLaunch);
        std::fflush(stdout);
        ::_exit(0); // the figure is taken; tearing down is not part of it
    }
};

} // namespace

int main(int argc, char** argv) {
    GLaunch = argc > 1 ? std::atoll(argv[1]) : NowNs();
    const QByteArray mode = argc > 2 ? QByteArray(argv[2]) : QByteArray("none");
    if (mode == "main") { // launch to main(): loading and static set-up only
        std::printf("%lld\n", NowNs() - GLaunch);
        std::fflush(stdout);
        ::_exit(0);
    }
    QApplication app(argc, argv);
    TProbeWindow window;
    window.setTabPosition(QTabWidget::South);
    auto* first = new QLabel(QStringLiteral("交易指南"));
#ifdef WEB_PROBE_WITH_WEB
    if (mode == "open")
        window.addTab(CreateWebPage(QStringLiteral("我的资讯")), QStringLiteral("我的资讯"));
    window.addTab(first, QStringLiteral("交易指南"));
    if (mode == "closed")
        window.addTab(CreateWebPage(QStringLiteral("我的资讯")), QStringLiteral("我的资讯"));
#else
    window.addTab(first, QStringLiteral("交易指南"));
#endif
    window.resize(800, 600);
    window.show();
    return app.exec();
}
