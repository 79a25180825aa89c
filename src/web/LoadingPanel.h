#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// The "Loading..." panel that covers a browser while it loads: large bold
// italic text with a progress bar along its bottom.
class TLoadingPanel : public QWidget {
    Q_OBJECT
public:
    explicit TLoadingPanel(QWidget* parent = nullptr);

    // A progress report: shows the panel with the bar at
    // progress * 100 / maximum; maximum 0 (the load is over) hides it.
    void Report(int progress, int maximum);

    int Percent() const;

    // A page's own words instead of "Loading..." (lines separated by \n).
    void SetText(const QString& text);
    QString Text() const;

private:
    QLabel* FText;
    QProgressBar* FBar;
};
