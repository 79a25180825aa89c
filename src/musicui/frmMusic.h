#pragma once

#include <PlayType.h>
#include <QDialog>
#include <QHash>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TMusicFolderScan;
class TMusicLengthProbe;
class TMusicPlay;
class TZelAppClient;
enum class TMusicSelection;

// "背景音乐设置": the expert picks a file of his music folder and plays,
// pauses or stops it for the room. The window only sends the command and
// closes; the expert's own player follows when the command comes back from
// the server, like every member's.
//
// The folder is listed and the files measured off the GUI thread: the names
// appear as soon as the folder is read, the lengths as they are measured.
// Files whose headers tell nothing are opened by the media framework, one at
// a time, without waiting for it.
class TfrmMusic : public QDialog {
    Q_OBJECT
public:
    TfrmMusic(TZelAppClient* client, TMusicPlay* player, const QString& musicFolder,
              QWidget* parent = nullptr);
    ~TfrmMusic() override;

    int RoomID() const { return FRoomID; }
    void SetRoomID(int id) { FRoomID = id; }
    QString NowMusicName() const { return FNowMusicName; }
    void SetNowMusicName(const QString& name);
    TPlayType NowPlayType() const { return FNowPlayType; }
    void SetNowPlayType(TPlayType type);

    // Parts for tests.
    QTreeWidget* MusicList() const { return LvMusic; }
    QLabel* NowMusicLabel() const { return LbNowMusic; }
    QLabel* StateLabel() const { return LbState; }
    QCheckBox* LoopBox() const { return CbLoop; }
    QPushButton* PlayButton() const { return BtnPlay; }
    QPushButton* PauseButton() const { return BtnPause; }
    QPushButton* StopButton() const { return BtnStop; }
    // Whether the listing and every length have arrived.
    bool IsScanFinished() const { return FScanFinished; }
    // Selects the row of a file by its caption; false when not listed.
    bool SelectMusic(const QString& caption);

signals:
    void ScanFinished();

private:
    void BuildUi();
    void OnListed(const QStringList& files);
    void OnMeasured(const QString& file, qint64 ms);
    void ShowLength(const QString& file, qint64 ms);
    void CheckFinished();
    void ApplySelection();
    TMusicSelection Selection() const;
    bool IsLoaded(const QString& file) const;
    void Send(TPlayType type, const QString& fileName);
    void PlayClicked();
    void PauseClicked();
    void StopClicked();

    TZelAppClient* FClient;
    TMusicPlay* FPlayer;
    TMusicFolderScan* FScan;
    TMusicLengthProbe* FProbe = nullptr; // made for the first file of an unknown kind
    bool FListingDone = false;
    int FRoomID = 0;
    QString FNowMusicName;
    TPlayType FNowPlayType = PT_Stop;
    bool FScanFinished = false;
    QHash<QString, QTreeWidgetItem*> FRows; // by full path

    QTreeWidget* LvMusic = nullptr;
    QLabel* LbNowMusic = nullptr;
    QLabel* LbState = nullptr;
    QCheckBox* CbLoop = nullptr;
    QPushButton* BtnPlay = nullptr;
    QPushButton* BtnPause = nullptr;
    QPushButton* BtnStop = nullptr;
};
