#pragma once

// Trade windows on real files: a goods dictionary written into a temporary
// folder, the option file beside it, message boxes recorded instead of shown.

#include "TestSupport.h"

#include <GoodsDictionary.h>
#include <IniFile.h>
#include <MessageBoxService.h>
#include <PathInfo.h>
#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <frmTrade.h>
#include <gtest/gtest.h>

class TradeUiFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        PathInfo().SetProgramDir(FDir.path());
        PathInfo().SetDataDir(FDir.path());
        FDictionary = FDir.filePath(QStringLiteral("Dict.mdb"));
        ASSERT_TRUE(WriteGoodsDictionary({{"cu", "铜", "5", "上海期货交易所"},
                                          {"rb", "螺纹钢", "10", "上海期货交易所"},
                                          {"SR", "白糖", "10", "郑州商品交易所"},
                                          {"IF", "沪深300股指", "300", "中国金融期货交易所"}},
                                         FDictionary));
        FOptions = FDir.filePath(QStringLiteral("LMOption.ini"));
        TMessageBoxService::SetPresenter([this](QWidget*, const TMessageBoxRequest& r) {
            FBoxes << r.Title + QLatin1Char('|') + r.Text;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmTrade*>(w))
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TMessageBoxService::SetPresenter({});
        PathInfo().SetProgramDir(QString());
        PathInfo().SetDataDir(QString());
    }

    void WriteSettings(const QList<std::pair<QString, QString>>& values) {
        TIniFile ini(FOptions);
        ASSERT_TRUE(ini.WriteStrings(QStringLiteral("TradeParam"), values));
    }

    TTradeEnvironment Environment(const QString& modules = QStringLiteral("0,7,8,80,81"),
                                  TTerminalDriver* terminal = nullptr) const {
        return {FOptions, FDictionary, modules, terminal};
    }

    QTemporaryDir FDir;
    QString FDictionary;
    QString FOptions;
    QStringList FBoxes;
};
