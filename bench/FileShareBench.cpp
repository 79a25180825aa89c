// Speed of the file-share window. Goal: the server's answer with 500 shared
// files to a painted list within 50 ms.
#include <FileShareDispatcher.h>
#include <ProtocolData.h>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTreeWidget>
#include <WorkerShareTransfers.h>
#include <ZelAppClient.h>
#include <benchmark/benchmark.h>
#include <frmFileShare.h>
// after the Qt headers: it needs QByteArray complete
#include "common/BenchMain.h"

#include <memory>

namespace {

QString ListFrame(int files) {
    static const char* const extensions[] = {".rar", ".doc", ".xls", ".txt", ".png", ".pdf"};
    QJsonArray list;
    for (int i = 1; i <= files; ++i)
        list.append(QJsonObject{
            {"id", i},
            {"userid", "cust01"},
            {"filename", QStringLiteral("二季度行情分析报告%1%2").arg(i).arg(extensions[i % 6])},
            {"filesize", 1024 * i + 17},
            {"savename", QStringLiteral("%1.txt").arg(i, 32, 16, QLatin1Char('0'))},
            {"date", "2024-05-01 10:00:00"},
            {"pwd", i % 3 ? "" : "123"},
            {"mark", QStringLiteral("备注%1").arg(i)},
            {"isok", true}});
    const QString text = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
    QJsonObject data{{"ok", true}, {"filelist", text}};
    return MakeProtocolData(10031,
                            QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)));
}

void BM_ShareListAnswerToPainted(benchmark::State& state) {
    TZelAppClient client;
    client.SetFrameSink([](const QString&) {});
    client.MeInfo.UserId = QStringLiteral("cust01");
    client.MeInfo.UserType = 1;
    TFileShareDispatcher shares(&client, std::make_shared<TWorkerShareTransfers>());
    auto* form = new TfrmFileShare(&shares);
    form->resize(1000, 700);
    form->show();
    QApplication::processEvents();
    const QString frame = ListFrame(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        shares.RequestList(form, client.MeInfo.UserId);
        client.DoReceiveData(nullptr, frame);
        form->FileList()->viewport()->repaint();
    }
    state.counters["rows"] = form->FileList()->topLevelItemCount();
    delete form;
}
BENCHMARK(BM_ShareListAnswerToPainted)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks<QApplication>(argc, argv, true);
}
