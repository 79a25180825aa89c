#include "ShellFixture.h"

#include <QDialog>
#include <QScreen>

class TWindowsFitTheScreenTest : public TShellFixture {};

// The program's windows fit the screen whatever size they ask for: the
// main window sees to it for every window opened while it lives.
TEST_F(TWindowsFitTheScreenTest, AWindowLargerThanTheScreenIsCutToIt) {
    const QRect work = FMain->screen()->availableGeometry();
    QDialog dialog(FMain.get());
    dialog.resize(work.width() + 300, work.height() + 200);
    dialog.show();
    EXPECT_TRUE(work.contains(dialog.frameGeometry()));
}
