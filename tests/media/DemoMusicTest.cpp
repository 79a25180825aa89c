#include "MusicDuration.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The demo's pieces are written by a script of the repository; every client
// of the demo needs them, so the script must keep producing real music.
TEST(DemoMusicTest, ScriptWritesPiecesOfHalfAMinuteOrSo) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Musics"));
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(QStringLiteral("/usr/bin/python3"),
              {QDir(SourceDir()).filePath(QStringLiteral("scripts/make-demo-music.py")), folder});
    ASSERT_TRUE(run.waitForFinished(60000));
    ASSERT_EQ(run.exitCode(), 0);
    QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    const bool encoder =
        !QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0")).isEmpty();
    EXPECT_EQ(names.size(), encoder ? 4 : 3) << names.join(u',').toStdString();
    for (const QString& name : names) {
        const qint64 ms = ReadMusicDuration(QDir(folder).filePath(name));
        EXPECT_GT(ms, 15'000) << name.toStdString();
        EXPECT_LT(ms, 60'000) << name.toStdString();
    }
    // A second run leaves what is there.
    const QDateTime written = QFileInfo(QDir(folder).filePath(names.value(0))).lastModified();
    run.start(QStringLiteral("/usr/bin/python3"),
              {QDir(SourceDir()).filePath(QStringLiteral("scripts/make-demo-music.py")), folder});
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(QFileInfo(QDir(folder).filePath(names.value(0))).lastModified(), written);
}

} // namespace
