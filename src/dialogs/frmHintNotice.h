#pragma once

#include "NoticeView.h"

#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

class QLabel;

// The hint popup: a borderless, always-on-top tool window of 239 x 166 that
// starts below the bottom of the screen's work area at its right edge,
// slides up 5 pixels every 30 ms until fully visible, then closes itself 15
// seconds later (or when its close picture is clicked). Closing destroys it.
// Several may be open; the newest is the current one.
class TfrmHintNotice : public QWidget {
    Q_OBJECT

public:
    static constexpr int ClientWidth = 239;
    static constexpr int ClientHeight = 166;
    static constexpr int SlideStep = 5;
    static constexpr int ShowIntervalMs = 30;
    static constexpr int CloseIntervalMs = 15000;

    // Opens a popup with a title and an HTML fragment and makes it the
    // current one. workArea: the screen's available area (default: the
    // primary screen's).
    static TfrmHintNotice* ShowHint(const QString& title, const QString& html,
                                    const QRect& workArea = QRect());
    // The newest popup still open, or nothing.
    static TfrmHintNotice* Current();
    // Periods for new popups (tests shorten them); 0 restores the defaults.
    static void SetIntervals(int showMs, int closeMs);

    QString Title() const;
    TNoticeView* Content() const { return FContent; }
    bool ShowTimerActive() const { return FShowTimer.isActive(); }
    bool CloseTimerActive() const { return FCloseTimer.isActive(); }
    QRect WorkArea() const { return FWorkArea; }
    // The close picture, as a click on it.
    void ClickClose();

signals:
    void Closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TfrmHintNotice(const QRect& workArea);
    void ShowTick();

    QRect FWorkArea;
    QTimer FShowTimer;
    QTimer FCloseTimer;
    QLabel* FTitle = nullptr;
    QLabel* FClose = nullptr;
    TNoticeView* FContent = nullptr;
};
