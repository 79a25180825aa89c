#include "Desktop.h"

#include "HtmlSanitizer.h"
#include "SoundPlayer.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

bool OpenInBrowser(const QString& address) {
    if (!THtmlSanitizer::IsSafeLink(address))
        return false;
    return QDesktopServices::openUrl(QUrl(address.trimmed()));
}

void PlaySoundFile(const QString& fileName) {
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return;
    // One player for the program, living as long as the application.
    static TSoundPlayer* player = new TSoundPlayer(QCoreApplication::instance());
    player->Play(fileName);
}
