// The bare-Qt anchor of the start-up benchmark: a dialog the size of the
// login dialog with the same kinds of widgets and Chinese text, in a program
// that links Qt Widgets and nothing else. It ends right after its first
// paint, as lumora does with LUMORA_EXIT_ON_FIRST_PAINT.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

class TProbeDialog : public QDialog {
protected:
    void paintEvent(QPaintEvent* event) override {
        QDialog::paintEvent(event);
        QTimer::singleShot(0, [] {
            std::fflush(stdout);
            std::_Exit(0);
        });
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TProbeDialog dialog;
    dialog.setWindowTitle(QStringLiteral("登录"));
    auto* form = new QFormLayout(&dialog);
    form->addRow(new QLabel(QStringLiteral("朗川 启航版")));
    form->addRow(QStringLiteral("账号："), new QLineEdit);
    auto* password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("密码："), password);
    form->addRow(new QCheckBox(QStringLiteral("记住密码")));
    form->addRow(new QPushButton(QStringLiteral("登 录")),
                 new QPushButton(QStringLiteral("取 消")));
    dialog.setFixedSize(400, 313);
    dialog.show();
    return app.exec();
}
