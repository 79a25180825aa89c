#pragma once

#include <QMutex>
#include <QSet>
#include <QString>

// Names every file and folder the client reads or writes.
//
// Two roots:
//  - the program folder (BinPath): read-only program data that ships with
//    the client (pictures, sounds, emoticons, the template databases);
//  - the data folder: everything the client writes (LMOption.ini, Users/<id>/,
//    the capture folder, downloaded room music). It is the program folder
//    when that is writable (a portable install, a build tree), otherwise the
//    user's application data location.
// An installed program (<prefix>/bin/lumora) finds its read-only data in
// <prefix>/share/lumora and always writes to the user's data location, even
// with rights that could write under the prefix.
// LUMORA_PROGRAM_DIR and LUMORA_DATA_DIR override the roots; SetProgramDir
// and SetDataDir override both (tests point them at a temporary folder).
//
// Folder values end with "/" and reading one creates the folder (with its
// parents) when missing; a file value never creates anything. A folder that
// cannot be created is not reported here: the later file operation fails.
// A folder made or found once is not checked again in this process: the
// receive path reads several folders per message.
class TPathInfo {
public:
    TPathInfo() = default;
    TPathInfo(const TPathInfo&) = delete;
    TPathInfo& operator=(const TPathInfo&) = delete;

    // An empty string returns to the environment or the default.
    void SetProgramDir(const QString& dir);
    void SetDataDir(const QString& dir);
    // Stands in for the running executable's folder (tests).
    void SetExecutableDir(const QString& dir);
    QString ProgramDir() const; // no trailing "/"
    QString DataDir() const;    // no trailing "/"

    QString BinPath() const;
    QString ImagesPath() const;
    QString FacePath() const;
    QString CutScreenPath() const;
    QString SoundPath() const;
    QString DataPath() const;
    QString MusicPath() const;

    QString RecordDataFile() const;
    QString FaceHtmlFile() const;
    QString NoticeSoundFile() const;
    QString MessageSoundFile() const;
    QString PubMessageSoundFile() const;
    QString CmdSoundFile() const;
    QString IMMessageSoundFile() const;
    QString ConfigFile() const;
    QString LMOptionFile() const { return ConfigFile(); }
    QString WaitImgFile() const;
    QString ExpandFile() const;
    QString CollapseFile() const;

    QString GetUserPath(const QString& userId) const;
    QString GetUserDataFile(const QString& userId) const;
    QString GetUserConfigFile(const QString& userId) const;
    QString GetSysNoticeFile(const QString& userId) const;
    QString GetDeptNoticeFile(const QString& userId) const;
    QString GetRoomNoticeFile(const QString& userId) const;

    QString GetWomanHeadFile(bool online) const;
    QString GetManHeadFile(bool online) const;
    // A contact whose sex is not 0 gets the woman's picture.
    QString GetHeadFile(int sex, bool online) const;

    // The folder name used for a user ID: lower-cased (IDs compare
    // case-insensitively) and reduced to one safe path component.
    static QString UserFolderName(const QString& userId);

    // <prefix>/share/lumora for an executable in <prefix>/bin when that
    // folder exists; otherwise empty (a build tree, a portable folder).
    static QString InstalledDataDir(const QString& exeDir);

private:
    QString ExecutableFolder() const;
    // The program root before any "/" is added; *installed tells whether it
    // is the shared folder of an installed program.
    QString ProgramRoot(bool* installed) const;
    QString ProgramFolder() const; // with trailing "/", never created
    QString DataFolder() const;    // with trailing "/", never created
    QString Folder(const QString& path) const;

    mutable QMutex FLock;
    QString FProgramDir;
    QString FDataDir;
    QString FExecutableDir;
    mutable QSet<QString> FKnownFolders;
};

// The one instance every part of the client uses.
TPathInfo& PathInfo();
