#pragma once

#include "LoopbackPeer.h"

#include <CodePage.h>
#include <JsonObject.h>
#include <JsonWriter.h>
#include <MessageBoxService.h>
#include <PathInfo.h>
#include <ProgramLauncher.h>
#include <ProtocolData.h>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <TestSupport.h>
#include <ZelAppClient.h>
#include <ZelClient.h>
#include <frmHintNotice.h>
#include <frmLogin.h>
#include <frmMain.h>
#include <gtest/gtest.h>

// A main window whose client talks to a loopback peer that plays the
// server. Message boxes are recorded (and answered with FAnswer), programs
// are found for real but recorded instead of started, and ending the
// program is recorded. The program folder is a temporary folder: every
// program the option file names ("...Program=name") is put there as a small
// executable script, so a test makes a program missing by deleting it
// (RemoveProgram).
class TShellFixture : public ::testing::Test {
protected:
    struct TSent {
        int Protocol = 0;
        QString Data;
    };

    void SetUp() override {
        QLoggingCategory::setFilterRules(QStringLiteral("lumora.*.info=false"));
        ASSERT_TRUE(FDir.isValid());
        PathInfo().SetDataDir(FDir.path());
        PathInfo().SetProgramDir(FDir.path());
        WriteIni(QString());
        TMessageBoxService::SetPresenter([this](QWidget*, const TMessageBoxRequest& r) {
            FBoxes.append(r);
            return FAnswer;
        });
        TProgramLauncher::SetStarter([this](const QString& program, const QStringList& args) {
            FStarted.append(program + QLatin1Char(' ') + args.join(QLatin1Char(' ')));
            return true;
        });
        TfrmHintNotice::SetIntervals(1, 60000);
        FMain = std::make_unique<TfrmMain>();
        FMain->SetEndProgram([this](int code) { FEnded.append(code); });
        // Plain widgets stand in for the web pages: the tabs are under test.
        FMain->SetPageFactory([](const QString& caption, QWidget* parent) {
            auto* w = new QWidget(parent);
            w->setObjectName(caption);
            return w;
        });
    }

    void TearDown() override {
        FMain.reset();
        CloseAllPopups();
        TMessageBoxService::SetPresenter({});
        TProgramLauncher::SetStarter({});
        TfrmHintNotice::SetIntervals(0, 0);
        PathInfo().SetDataDir(QString());
        PathInfo().SetProgramDir(QString());
    }

    static void CloseAllPopups() {
        while (TfrmHintNotice* p = TfrmHintNotice::Current())
            p->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void WriteIni(const QString& extra) {
        QFile ini(PathInfo().ConfigFile());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Server]\r\nHost=127.0.0.1\r\nPort=%1\r\n%2")
                      .arg(FPeer.Port())
                      .arg(extra)
                      .toLatin1());
        for (const QString& line : extra.split(QStringLiteral("\r\n"))) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (line.left(eq).endsWith(QStringLiteral("Program")) && eq > 0)
                InstallProgram(line.mid(eq + 1).trimmed());
        }
    }

    // An executable of that name in the program folder.
    static void InstallProgram(const QString& name) {
        if (name.isEmpty() || name.contains(QLatin1Char('/')))
            return;
        QFile f(PathInfo().BinPath() + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    static void RemoveProgram(const QString& name) { QFile::remove(PathInfo().BinPath() + name); }

    // Sends one frame from the "server".
    void Send(int protocol, const TJsonWriter& w) {
        TCodePage gbk(QStringLiteral("GBK"));
        FPeer.SendFrame(gbk.Encode(MakeProtocolData(protocol, w.Text())));
    }

    QList<TSent> Sent() const {
        QList<TSent> out;
        TCodePage gbk(QStringLiteral("GBK"));
        for (const QByteArray& f : FPeer.Frames()) {
            TSent s;
            int version = 0;
            ResolveProtocolData(gbk.Decode(f), s.Protocol, s.Data, version);
            out.append(s);
        }
        return out;
    }
    bool WaitForSent(int protocol, int count = 1) {
        return WaitUntil([&] {
            int n = 0;
            for (const TSent& s : Sent())
                n += s.Protocol == protocol;
            return n >= count;
        });
    }

    // The login dialog with account and password, "登 录" pressed; waits
    // until the login frame arrived.
    void PressLogin(const QString& account = QStringLiteral("zhang"),
                    const QString& password = QStringLiteral("pw")) {
        if (!FMain->LoginDialog())
            FMain->BeginLogin();
        TfrmLogin* login = FMain->LoginDialog();
        login->AccountEdit()->setText(account);
        login->PasswordEdit()->setText(password);
        FPeer.Clear();
        const int before = FLoginFrames;
        login->DoLogin();
        ASSERT_TRUE(WaitUntil([&] {
            int n = 0;
            for (const TSent& s : Sent())
                n += s.Protocol == 10018;
            return n > 0;
        })) << "no login frame ("
            << before << ")";
        ++FLoginFrames;
    }

    void AnswerLogin(int errorId, int userType = 1,
                     const QString& modules = QStringLiteral("0,2,3,88"),
                     const QString& deptNotice = QStringLiteral("<DIV>营业部公告</DIV>")) {
        TJsonWriter w;
        w.AddString("Quotation", QStringLiteral("http://127.0.0.1:81/q"))
            .AddString("Research", QStringLiteral("http://127.0.0.1:81/r"))
            .AddString("Knowledge", QString())
            .AddString("Activities", QStringLiteral("http://127.0.0.1:81/a"))
            .AddString("deptid", QStringLiteral("0001"))
            .AddInt("usertype", userType)
            .AddInt("sex", 1)
            .AddString("nickname", QStringLiteral("张三"))
            .AddString("deptname", QStringLiteral("上海营业部"))
            .AddString("enummodule", modules)
            .AddString("phonenum", QStringLiteral("13900000000"))
            .AddString("userlist", QString())
            .AddInt("phonemescount", 20)
            .AddString("deptnotice", deptNotice)
            .AddInt("errorid", errorId);
        Send(10018, w);
    }

    // The contact list: {"userlist":[...]} with (id, nick, type, sex, online).
    struct TC {
        const char* id;
        const char* nick;
        int type;
        int sex;
        bool online;
        const char* phone = "";
    };
    void SendFriendList(const std::vector<TC>& contacts) {
        QString list = QStringLiteral("{\"userlist\":[");
        bool first = true;
        for (const TC& c : contacts) {
            if (!first)
                list += QLatin1Char(',');
            first = false;
            list += QStringLiteral(
                        "{\"userid\":\"%1\",\"deptid\":\"0001\",\"usertype\":%2,\"sex\":%3,"
                        "\"nickname\":\"%4\",\"phonenum\":\"%5\",\"isonline\":%6,\"getcms\":false}")
                        .arg(QString::fromUtf8(c.id))
                        .arg(c.type)
                        .arg(c.sex)
                        .arg(QString::fromUtf8(c.nick), QString::fromUtf8(c.phone),
                             c.online ? QStringLiteral("true") : QStringLiteral("false"));
        }
        list += QStringLiteral("]}");
        TJsonWriter w;
        w.AddString("friendlist", list);
        Send(10021, w);
    }

    // A complete login as a user of the given type.
    void LogIn(int userType = 1, const QString& modules = QStringLiteral("0,2,3,88")) {
        PressLogin();
        AnswerLogin(0, userType, modules);
        ASSERT_TRUE(WaitUntil([&] { return FMain->IsLoggedIn(); }));
    }

    QTemporaryDir FDir;
    TLoopbackPeer FPeer;
    std::unique_ptr<TfrmMain> FMain;
    QList<TMessageBoxRequest> FBoxes;
    QMessageBox::StandardButton FAnswer = QMessageBox::Ok;
    QStringList FStarted;
    QList<int> FEnded;
    int FLoginFrames = 0;
};
