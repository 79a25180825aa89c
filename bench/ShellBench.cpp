// Start-up and contact-tree speed of the client's shell.
#include <ContactDirectory.h>
#include <JsonWriter.h>
#include <PathInfo.h>
#include <ProtocolData.h>
#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <SignInValues.h>
#include <ZelAppClient.h>
#include "common/BenchMain.h"

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// Process start to the first paint of the login dialog: the program is
// started with LUMORA_EXIT_ON_FIRST_PAINT and ends right after painting.
void BM_StartToFirstLoginPaint(benchmark::State& state) {
    QTemporaryDir data;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.emplace_back("LUMORA_EXIT_ON_FIRST_PAINT=1");
    env.emplace_back("QT_QPA_PLATFORM=offscreen");
    env.emplace_back("LUMORA_DATA_DIR=" + data.path().toStdString());
    std::vector<char*> envp;
    for (std::string& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string program = LUMORA_PROGRAM;
    char* argv[] = {program.data(), nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
            state.SkipWithError("cannot start the program");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program did not end after its first paint");
            return;
        }
    }
}
BENCHMARK(BM_StartToFirstLoginPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

QString ContactListFrame(int count) {
    QString list = QStringLiteral("{\"userlist\":[");
    for (int i = 0; i < count; ++i) {
        if (i)
            list += QLatin1Char(',');
        const int type = i % 10 == 0 ? 3 : (i % 3 == 0 ? 4 : 2);
        list += QStringLiteral("{\"userid\":\"user%1\",\"deptid\":\"0001\",\"usertype\":%2,"
                               "\"sex\":%3,\"nickname\":\"联系人%1\",\"phonenum\":\"139%1\","
                               "\"isonline\":%4,\"getcms\":false}")
                    .arg(i)
                    .arg(type)
                    .arg(i % 2)
                    .arg(i % 4 == 0 ? QStringLiteral("true") : QStringLiteral("false"));
    }
    list += QStringLiteral("]}");
    TJsonWriter w;
    w.AddString("friendlist", list);
    return MakeProtocolData(10021, w.Text());
}

// From the contact-list frame to a populated, painted tree.
void BM_ContactTreeFromFrame(benchmark::State& state) {
    QTemporaryDir data;
    PathInfo().SetDataDir(data.path());
    TZelAppClient client;
    client.MeInfo.UserId = QStringLiteral("me");
    SignIn().CurUserType = 1;
    TContactDirectory directory(client);
    directory.resize(220, 700);
    directory.show();
    client.OnImFriendList = [&](TZelAppClient*, const QString&) { directory.Rebuild(); };
    const QString frame = ContactListFrame(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        client.DoReceiveData(client.Transport(), frame);
        directory.Tree()->repaint();
    }
    state.counters["contacts"] = static_cast<double>(client.FriendCount());
    PathInfo().SetDataDir(QString());
}
BENCHMARK(BM_ContactTreeFromFrame)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks<QApplication>(argc, argv, true);
}
