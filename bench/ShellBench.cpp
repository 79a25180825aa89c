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
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// Starts a program that ends right after its first paint and waits for it;
// false when it could not start or did not end that way.
bool RunToFirstPaint(const std::string& program, const std::vector<std::string>& extraEnv) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
            env.emplace_back(*e);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (std::string& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string path = program;
    char* argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Process start to the first paint of the login dialog: the program is
// started with LUMORA_EXIT_ON_FIRST_PAINT and ends right after painting.
// platform: "offscreen", or "xcb" for the X server in DISPLAY (run the
// benchmark under xvfb-run: offscreen makes no OpenGL context and so cannot
// show what a real display costs).
void StartToFirstLoginPaint(benchmark::State& state, const char* platform) {
    QTemporaryDir data;
    const std::vector<std::string> env = {"LUMORA_EXIT_ON_FIRST_PAINT=1",
                                          std::string("QT_QPA_PLATFORM=") + platform,
                                          "LUMORA_DATA_DIR=" + data.path().toStdString()};
    for (auto _ : state) {
        if (!RunToFirstPaint(LUMORA_PROGRAM, env)) {
            state.SkipWithError("the program did not end after its first paint");
            return;
        }
    }
}

// The anchor: a bare Qt Widgets program showing a dialog like the login
// dialog, to its first paint.
void BareDialogFirstPaint(benchmark::State& state, const char* platform) {
    const std::vector<std::string> env = {std::string("QT_QPA_PLATFORM=") + platform};
    for (auto _ : state) {
        if (!RunToFirstPaint(BARE_DIALOG_PROBE, env)) {
            state.SkipWithError("the anchor did not end after its first paint");
            return;
        }
    }
}

void BM_StartToFirstLoginPaint(benchmark::State& state) {
    StartToFirstLoginPaint(state, "offscreen");
}
BENCHMARK(BM_StartToFirstLoginPaint)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_BareDialogFirstPaint(benchmark::State& state) {
    BareDialogFirstPaint(state, "offscreen");
}
BENCHMARK(BM_BareDialogFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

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
    // On an X server (xvfb-run) the same pair again, as a user starts it.
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        benchmark::RegisterBenchmark("BM_StartToFirstLoginPaint_X11",
                                     [](benchmark::State& s) { StartToFirstLoginPaint(s, "xcb"); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20)
            ->UseRealTime();
        benchmark::RegisterBenchmark("BM_BareDialogFirstPaint_X11",
                                     [](benchmark::State& s) { BareDialogFirstPaint(s, "xcb"); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20)
            ->UseRealTime();
    }
    return RunBenchmarks<QApplication>(argc, argv, true);
}
