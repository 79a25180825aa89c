// Speed of the SMS receiver picker. Goal: "选择用户" with 2,000 contacts to a
// painted list within 50 ms.
#include <QApplication>
#include <QTreeView>
#include <SmsPickModel.h>
#include <ZelAppClient.h>
#include <benchmark/benchmark.h>
#include <frmPhoneMesUserList.h>
#include <frmSendPhoneMes.h>
// after the Qt headers: it needs QByteArray complete
#include "common/BenchMain.h"

#include <memory>

namespace {

void FillContacts(TZelAppClient& client, int count) {
    for (int i = 0; i < count; ++i) {
        auto c = std::make_unique<TMeInfo>();
        c->UserId = QStringLiteral("cust%1").arg(i, 5, 10, QLatin1Char('0'));
        c->NickName = QStringLiteral("客户%1").arg(i);
        c->UserType = i % 50 == 0 ? 99 : 1 + i % 4;
        c->PhoneNum = QStringLiteral("139%1").arg(10000000 + i);
        client.AddFriendInfo(std::move(c));
    }
}

void BM_PickerOpenToPainted(benchmark::State& state) {
    TZelAppClient client;
    client.SetFrameSink([](const QString&) {});
    client.MeInfo.UserId = QStringLiteral("mgr01");
    client.MeInfo.NickName = QStringLiteral("赵经理");
    client.MeInfo.UserType = 3;
    FillContacts(client, static_cast<int>(state.range(0)));
    TfrmSendPhoneMes* composer = TfrmSendPhoneMes::ShowSendPhoneMes(nullptr, &client, {});
    composer->AddItem(QStringLiteral("客户1"), QStringLiteral("13910000001"));
    QApplication::processEvents();
    int rows = 0;
    for (auto _ : state) {
        composer->ChooseUsers();
        TfrmPhoneMesUserList* picker = composer->Picker();
        picker->View()->viewport()->repaint();
        rows = picker->Model()->rowCount();
        state.PauseTiming();
        picker->reject();
        delete picker;
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    delete composer;
}
BENCHMARK(BM_PickerOpenToPainted)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks<QApplication>(argc, argv, true);
}
