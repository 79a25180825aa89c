#include "ScreenshotTaker.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <frmHintNotice.h>
#include <frmMain.h>

TScreenshotTaker::TScreenshotTaker(const QString& folder, TfrmMain& main)
    : FFolder(folder), FMain(main) {
    if (!FFolder.isEmpty())
        QDir().mkpath(FFolder);
}

void TScreenshotTaker::Save(QWidget* w, const QString& name) {
    if (!w)
        return;
    // The whole screen shows the window as a user sees it (with its frame
    // and popups); grab() of the window is the fallback.
    QPixmap shot;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        shot = screen->grabWindow(0);
    if (shot.isNull())
        shot = w->grab();
    shot.save(FFolder + QLatin1Char('/') + name);
}

void TScreenshotTaker::LoginShown(QWidget* login) {
    if (FFolder.isEmpty() || !login)
        return;
    QPointer<QWidget> guard(login);
    QTimer::singleShot(600, this, [this, guard] {
        if (guard)
            Save(guard, QStringLiteral("login.png"));
    });
}

void TScreenshotTaker::MainWindowShown() {
    if (FFolder.isEmpty())
        return;
    QTimer::singleShot(2500, this, [this] { Save(&FMain, QStringLiteral("main.png")); });
    QTimer::singleShot(3000, this, [] {
        TfrmHintNotice::ShowHint(
            QStringLiteral("系统提示"),
            QStringLiteral(
                "<DIV style=\"padding-bottom:2px; padding-top:2px;font-size:11pt;color:#ff0000\">"
                "欢迎使用朗川 启航版！今晚八点王老师直播复盘。</DIV>"));
    });
    QTimer::singleShot(5000, this, [this] {
        // The screen grab misses windows drawn through OpenGL: compose the
        // main window and the popup as they stand on the screen.
        QScreen* screen = QGuiApplication::primaryScreen();
        TfrmHintNotice* popup = TfrmHintNotice::Current();
        if (!screen || !popup) {
            Save(&FMain, QStringLiteral("hint.png"));
            return;
        }
        QPixmap shot(screen->geometry().size());
        shot.fill(Qt::black);
        QPainter painter(&shot);
        painter.drawPixmap(FMain.geometry().topLeft(), FMain.grab());
        painter.drawPixmap(popup->pos(), popup->grab());
        painter.end();
        shot.save(FFolder + QStringLiteral("/hint.png"));
    });
    // An information page: its content, or the program's own error page
    // when its web application does not answer.
    QTimer::singleShot(5500, this, [this] { FMain.ShowEmbeddedPage(QStringLiteral("我的资讯")); });
    QTimer::singleShot(9500, this, [this] { Save(&FMain, QStringLiteral("info.png")); });
}
