#pragma once

// Room windows, the shared player and the part that makes them follow the
// expert's music, for one client: the room list page's calls (a command, a
// newcomer's state, the expert leaving) are made directly, and every frame
// the client object would send is kept.

#include "MusicTestAudio.h"
#include "TestSupport.h"

#include <MusicPlay.h>
#include <PathInfo.h>
#include <ProtocolData.h>
#include <QDir>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMediaPlayer>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <RoomMusic.h>
#include <ZelAppClient.h>
#include <frmChat.h>
#include <gtest/gtest.h>
#include <memory>

struct TSentFrame {
    int Protocol = 0;
    QJsonObject Data;
};

class MusicRoomFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        PathInfo().SetDataDir(FDir.path());
        PathInfo().SetProgramDir(FDir.path());
        FClient.MeInfo.UserId = QStringLiteral("customer01");
        FClient.MeInfo.UserType = 1;
        FClient.SetFrameSink([this](const QString& frame) {
            TSentFrame sent;
            QString data;
            int version = 0;
            if (ResolveProtocolData(frame, sent.Protocol, data, version))
                sent.Data = QJsonDocument::fromJson(data.toUtf8()).object();
            FSent << sent;
        });
        FMusic = std::make_unique<TRoomMusic>(&FClient, &FPlayer);
        FMusic->SetMusicFolder([this] { return Folder(); });
        FMusic->SetRoomWindows(
            [this](int roomId) -> IRoomMusicWindow* { return FWindows.value(roomId).data(); });
    }
    void TearDown() override {
        FMusic.reset();
        for (const QPointer<TfrmChat>& w : FWindows)
            delete w.data();
        PathInfo().SetDataDir(QString());
        PathInfo().SetProgramDir(QString());
    }

    QString Folder() const { return FDir.filePath(QStringLiteral("Musics")); }
    QString Track(const QString& name, int ms = 8000) {
        QDir().mkpath(Folder());
        const QString file = QDir(Folder()).filePath(name);
        if (!QFileInfo::exists(file)) {
            EXPECT_TRUE(WriteTone(file, ms)) << name.toStdString();
        }
        return QFileInfo(file).absoluteFilePath();
    }
    // A room window as the page opens it: a member's waits for the expert's
    // state, unless the expert is offline.
    TfrmChat* Open(int roomId, bool expertOnline = true) {
        auto* chat = new TfrmChat(&FClient, nullptr);
        chat->SetRoomID(roomId);
        chat->SetIsCreateUserOnline(expertOnline);
        chat->UpdateControl(FClient.MeInfo.UserType);
        FWindows.insert(roomId, chat);
        return chat;
    }
    static TMusicItem Command(int roomId, TPlayType type, const QString& file = QString(),
                              bool loop = false, int position = 0) {
        TMusicItem item;
        item.RoomID = roomId;
        item.PlayType = type;
        item.FileName = file;
        item.IsLoop = loop;
        item.Postion = position;
        return item;
    }
    bool Sounding(int timeoutMs = 5000) const {
        return WaitUntil(
            [&] { return FPlayer.IsSounding() && FPlayer.MediaPlayer()->position() > 0; },
            timeoutMs);
    }
    // Stays silent for a while.
    bool Silent(int forMs = 400) const {
        return !WaitUntil([&] { return FPlayer.IsSounding(); }, forMs);
    }

    QTemporaryDir FDir;
    TZelAppClient FClient;
    TMusicPlay FPlayer;
    std::unique_ptr<TRoomMusic> FMusic;
    QHash<int, QPointer<TfrmChat>> FWindows;
    QList<TSentFrame> FSent;
};
