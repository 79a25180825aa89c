#pragma once

#include "PathInfo.h"
#include "TestSupport.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Points the global TPathInfo at fresh program and data folders for one
// test and back to the defaults afterwards.
class TempPathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FProgram.isValid());
        ASSERT_TRUE(FData.isValid());
        PathInfo().SetProgramDir(FProgram.path());
        PathInfo().SetDataDir(FData.path());
    }
    void TearDown() override {
        PathInfo().SetProgramDir(QString());
        PathInfo().SetDataDir(QString());
    }

    QString Program() const { return FProgram.path() + QLatin1Char('/'); }
    QString Data() const { return FData.path() + QLatin1Char('/'); }

    QTemporaryDir FProgram;
    QTemporaryDir FData;
};

inline QByteArray ReadBytes(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteBytes(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}
