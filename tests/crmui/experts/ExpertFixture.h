#pragma once

#include "../dialogs/CrmDialogFixture.h"
#include "ExpertPhotoFtp.h"
#include "ScriptServer.h"

#include <CrmSecretStore.h>
#include <ExpertStore.h>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

// The transfer tests' servers (run by /usr/bin/python3, the interpreter
// that sees Debian's pyftpdlib) on a port the system picks: the FTP server
// with deleting allowed, or the HTTP server, each on its own folder.
class TPhotoTestServer {
public:
    static constexpr const char* User = "photos";
    static constexpr const char* Password = "ph0to-pw";

    bool Start(const QString& root) {
        return StartScript(QStringLiteral("ftp_server.py"),
                           {root, QStringLiteral("--allow-delete")});
    }
    bool StartHttp(const QString& root) {
        return StartScript(QStringLiteral("http_server.py"), {root});
    }
    bool StartScript(const QString& name, const QStringList& args) {
        QProcessEnvironment env;
        env.insert(QStringLiteral("LUMORA_TEST_FTP_USER"), QString::fromLatin1(User));
        env.insert(QStringLiteral("LUMORA_TEST_FTP_PASSWORD"), QString::fromLatin1(Password));
        return FServer.Start(QStringLiteral(LUMORA_TRANSFER_SCRIPTS "/") + name, args, env);
    }
    int Port() const { return FServer.Port(); }

private:
    TScriptServer FServer;
};

// The dialog fixture's staff (exp1 and cta1 of D001, exp9 of D002) with an
// expert profile for exp1 and a photo folder "expert" served by a real FTP
// server whose password is kept in a private file.
class TExpertFixture : public TCrmDialogFixture {
protected:
    void SetUp() override {
        TCrmDialogFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(FFiles.isValid());
        ASSERT_TRUE(QDir(FFiles.path()).mkpath(QStringLiteral("ftp/expert")));
        ASSERT_TRUE(TCrmSecretStore(PasswordFile(), false)
                        .WriteFile(QString::fromLatin1(TPhotoTestServer::Password)));
    }

    QString PasswordFile() const { return FFiles.filePath(QStringLiteral("photo-ftp-password")); }
    QString ServerFile(const QString& name) const {
        return FFiles.filePath(QStringLiteral("ftp/expert/") + name);
    }
    QStringList ServerFiles() const {
        return QDir(FFiles.filePath(QStringLiteral("ftp/expert")))
            .entryList(QDir::Files, QDir::Name);
    }
    void PutOnServer(const QString& name, const QByteArray& data = "x") {
        QFile f(ServerFile(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    bool StartFtp() { return FFtp.Start(FFiles.filePath(QStringLiteral("ftp"))); }

    // port 0: the running server; otherwise that port.
    TExpertPhotoPlace Place(int port = 0) const {
        TCrmSettings settings;
        settings.PhotoFtpHost = QStringLiteral("127.0.0.1");
        settings.PhotoFtpPort = port ? port : FFtp.Port();
        settings.PhotoFtpUser = QString::fromLatin1(TPhotoTestServer::User);
        settings.ExpertPageHost = QStringLiteral("experts.example");
        TExpertPhotoPlace place;
        place.ServerHost = QStringLiteral("127.0.0.1:1");
        place.Settings = settings;
        place.PasswordFile = PasswordFile();
        place.UseKeyring = false;
        return place;
    }

    qint64 AddExpert(const QString& operId, const QString& dept, const QString& photo = {},
                     const QString& name = {}) {
        TExpertRecord record = TExpertRecord::NewFor(dept, QDate(2025, 1, 1));
        record.Set(QStringLiteral("operid"), operId);
        record.Set(QStringLiteral("ExpName"),
                   name.isEmpty() ? operId + QStringLiteral("名") : name);
        if (!photo.isEmpty())
            record.Set(QStringLiteral("Photo"), photo);
        const auto no = TExpertStore(FDb->Db(), FDb->Dialect()).Insert(record);
        EXPECT_TRUE(no);
        return no.value_or(0);
    }
    QString StoredPhoto(qint64 no) {
        return Column(QStringLiteral("SELECT Photo FROM t_expert WHERE No = ?"), {no}).value(0);
    }

    // A JPEG picture of exactly size bytes: comment segments after the
    // start marker make up the rest, so it still decodes.
    QString Jpeg(const QString& name, qint64 size) {
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.save(&buffer, "JPG"));
        qint64 pad = size - jpeg.size();
        EXPECT_GE(pad, 4);
        QByteArray comments;
        while (pad > 0) {
            qint64 take = std::min<qint64>(pad, 65537);
            if (pad - take > 0 && pad - take < 4)
                take -= 4;
            const qint64 length = take - 2; // the length field counts itself
            comments += char(0xFF);
            comments += char(0xFE);
            comments += char((length >> 8) & 0xFF);
            comments += char(length & 0xFF);
            comments += QByteArray(take - 4, 'c');
            pad -= take;
        }
        jpeg.insert(2, comments);
        return Write(name, jpeg);
    }
    QString Write(const QString& name, const QByteArray& data) {
        QFile f(FFiles.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return f.fileName();
    }

    QTemporaryDir FFiles;
    TPhotoTestServer FFtp;
};
