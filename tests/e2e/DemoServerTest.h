#pragma once

// A real lumora-server process made from the demo data in a folder of the
// test's own, and client objects against it. The client's data and option
// file live in the same folder; the server's log is printed when a test
// fails.

#include "ProbeClient.h"
#include "ServerProcess.h"

#include <PathInfo.h>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <vector>

class TDemoServerTest : public ::testing::Test {
protected:
    static inline const QString DemoPassword = QStringLiteral("demo123");

    void SetUp() override {
        QLoggingCategory::setFilterRules(QStringLiteral("lumora.protocol.info=false"));
        ASSERT_TRUE(FDir.isValid());
        PathInfo().SetDataDir(FDir.path());
        PathInfo().SetProgramDir(FDir.path());
    }

    void TearDown() override {
        ReleaseClients();
        FClients.clear();
        if (HasFailure() && FServer)
            std::cerr << "server log:\n" << FServer->Log().toStdString();
        FServer.reset();
        PathInfo().SetDataDir(QString());
        PathInfo().SetProgramDir(QString());
    }

    // Derived fixtures let go of their own connections before the server.
    virtual void ReleaseClients() {}

    // The server on a port of its own, with extra options; the client's
    // option file points at it.
    void StartServer(const QStringList& extra = {}) {
        QString error;
        FServer = TServerProcess::StartDemo(FDir.path(), &error, extra);
        ASSERT_TRUE(FServer) << error.toStdString();
        ASSERT_TRUE(FServer->WriteClientOptions());
    }

    TProbeClient& Client(const QString& userId, const QString& password = DemoPassword) {
        FClients.push_back(std::make_unique<TProbeClient>(userId, password));
        return *FClients.back();
    }
    TProbeClient& LoggedIn(const QString& userId) {
        TProbeClient& client = Client(userId);
        EXPECT_EQ(client.Login(), 0) << userId.toStdString();
        return client;
    }

    QTemporaryDir FDir;
    std::unique_ptr<TServerProcess> FServer;
    std::vector<std::unique_ptr<TProbeClient>> FClients;
};
