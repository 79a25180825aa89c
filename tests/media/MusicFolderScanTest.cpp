/*
 * Runs a folder scan over a real temporary tree with two generated tones, one of them in a
 * subfolder, and a text file. The tests connect lambdas to the scan's signals, call Start and wait
 * until a captured variable shows the result. They check that the list comes before the lengths,
 * and that a scan replaced by a newer one or destroyed delivers nothing more.
 */
#include "MusicFolderScan.h"

#include "MusicTestAudio.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class MusicFolderScanTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        ASSERT_TRUE(QDir(FDir.path()).mkpath(QStringLiteral("sub")));
        ASSERT_TRUE(WriteTone(FDir.filePath(QStringLiteral("one.wav")), 1200));
        ASSERT_TRUE(WriteTone(FDir.filePath(QStringLiteral("sub/two.wav")), 61'000));
        QFile junk(FDir.filePath(QStringLiteral("notes.txt")));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("not music");
    }
    QTemporaryDir FDir;
};

TEST_F(MusicFolderScanTest, ListArrivesFirstThenEveryLengthFromAnotherThread) {
    TMusicFolderScan scan;
    QStringList listed;
    QHash<QString, qint64> lengths;
    // Falls only if a length arrives while the list is still empty. The order has to be judged
    // inside the handler, because afterwards both results are there.
    bool listedBeforeLengths = true;
    bool finished = false;
    QObject::connect(&scan, &TMusicFolderScan::Listed, [&](const QStringList& files) {
        EXPECT_EQ(QThread::currentThread(), scan.thread());
        listed = files;
    });
    QObject::connect(&scan, &TMusicFolderScan::Measured, [&](const QString& f, qint64 ms) {
        if (listed.isEmpty())
            listedBeforeLengths = false;
        lengths.insert(QFileInfo(f).fileName(), ms);
    });
    QObject::connect(&scan, &TMusicFolderScan::Finished, [&] { finished = true; });
    scan.Start(FDir.path());
    ASSERT_TRUE(WaitUntil([&] { return finished; }, 5000));
    EXPECT_EQ(listed.size(), 3);
    EXPECT_TRUE(listedBeforeLengths);
    EXPECT_NEAR(double(lengths.value(QStringLiteral("one.wav"))), 1200, 1);
    EXPECT_NEAR(double(lengths.value(QStringLiteral("two.wav"))), 61'000, 1);
    // value() gives 0 for a missing key, so -1 shows that the text file was reported as having no
    // length, not left out.
    EXPECT_EQ(lengths.value(QStringLiteral("notes.txt")), -1);
}

TEST_F(MusicFolderScanTest, ANewerScanOrTheScansEndDropsWhatIsStillUnderWay) {
    int listings = 0;
    {
        auto scan = std::make_unique<TMusicFolderScan>();
        QObject::connect(scan.get(), &TMusicFolderScan::Listed, [&] { ++listings; });
        scan->Start(FDir.path());
        // Follows the first Start with no wait between them, so the first scan is replaced before
        // its list is handled.
        scan->Start(FDir.filePath(QStringLiteral("sub")));
        QStringList last;
        QObject::connect(scan.get(), &TMusicFolderScan::Listed,
                         [&](const QStringList& files) { last = files; });
        ASSERT_TRUE(WaitUntil([&] { return !last.isEmpty(); }, 5000));
        EXPECT_EQ(last.size(), 1); // sub/two.wav only
        scan->Start(FDir.path());
    } // destroyed while the third scan may still run
    // Sleeping handles no events. Anything the destroyed scan had still queued would arrive in
    // processEvents and raise the count.
    QThread::msleep(200);
    QCoreApplication::processEvents();
    EXPECT_EQ(listings, 1); // only the sub-folder scan was delivered
}

} // namespace
