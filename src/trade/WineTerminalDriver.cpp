#include "WineTerminalDriver.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimer>

TWineTerminalDriver::TWineTerminalDriver(QString wineProgram, QString winePrefix,
                                         QString helperProgram, QObject* parent)
    : QObject(parent), FWine(std::move(wineProgram)), FPrefix(std::move(winePrefix)),
      FHelper(std::move(helperProgram)) {}

QStringList TWineTerminalDriver::HelperArguments(const TTerminalOrder& order) {
    return {QStringLiteral("--account"),
            order.Account,
            QStringLiteral("--goods"),
            order.Goods,
            QStringLiteral("--price"),
            order.Price,
            QStringLiteral("--lots"),
            order.Lots,
            order.Long ? QStringLiteral("--long") : QStringLiteral("--short")};
}

void TWineTerminalDriver::FillOrder(const TTerminalOrder& order, TDone done) {
    const auto answerLater = [this, done](TTerminalFillResult r) {
        QTimer::singleShot(0, this, [done, r] { done(r); });
    };
    if (order.Account.trimmed().isEmpty()) {
        answerLater({TTerminalFillStatus::NoTerminal, 0, QStringLiteral("no account")});
        return;
    }
    if (!QFileInfo(FHelper).isFile()) {
        answerLater({TTerminalFillStatus::NoTerminal, 0,
                     QStringLiteral("terminal helper missing: ") + FHelper});
        return;
    }
    QString program = FHelper;
    QStringList args = HelperArguments(order);
    if (!FWine.isEmpty()) {
        const QString wine =
            QStandardPaths::findExecutable(FWine).isEmpty() && !QFileInfo(FWine).isExecutable()
                ? QString()
                : FWine;
        if (wine.isEmpty()) {
            answerLater(
                {TTerminalFillStatus::NoTerminal, 0, QStringLiteral("wine not found: ") + FWine});
            return;
        }
        args.prepend(FHelper);
        program = wine;
    }
    auto* process = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!FPrefix.isEmpty())
        env.insert(QStringLiteral("WINEPREFIX"), FPrefix);
    env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::SeparateChannels);

    auto finished = std::make_shared<bool>(false);
    const auto finish = [process, done, finished](TTerminalFillResult r) {
        if (*finished)
            return;
        *finished = true;
        process->deleteLater();
        done(r);
    };
    connect(process, &QProcess::finished, this,
            [process, finish](int code, QProcess::ExitStatus status) {
                const QString out = QString::fromUtf8(process->readAllStandardOutput()).trimmed();
                if (status != QProcess::NormalExit) {
                    finish({TTerminalFillStatus::Failed, 0, QStringLiteral("helper crashed")});
                    return;
                }
                switch (code) {
                case ExitFilled:
                    finish({TTerminalFillStatus::Filled,
                            static_cast<int>(out.count(QStringLiteral("filled"))), out});
                    return;
                case ExitNoWindow:
                    finish({TTerminalFillStatus::NoTerminal, 0, out});
                    return;
                case ExitLayoutDiffers:
                    finish({TTerminalFillStatus::LayoutDiffers, 0, out});
                    return;
                default:
                    finish({TTerminalFillStatus::Failed, 0,
                            QStringLiteral("helper exit code %1: %2").arg(code).arg(out)});
                }
            });
    connect(process, &QProcess::errorOccurred, this, [finish](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            finish({TTerminalFillStatus::NoTerminal, 0, QStringLiteral("helper did not start")});
    });
    QTimer::singleShot(FTimeoutMs, process, [process] {
        if (process->state() != QProcess::NotRunning)
            process->kill();
    });
    process->start(program, args);
}
