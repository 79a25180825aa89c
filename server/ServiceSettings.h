#pragma once

#include <QMap>
#include <QString>

// What the login answer tells every client about the service around the
// central server: web pages, the FTP account for uploads, HTTP roots, the
// notices and the official microblog account. Read from the data file.
struct TServiceSettings {
    QString Quotation;
    QString Research;
    QString Knowledge;
    QString Activities;
    QString FtpHost;
    int FtpPort = 21;
    QString FtpUser;
    QString FtpPwd;
    QString FtpRootDir;
    QString ImageWebRoot;
    QString FileWebRoot;
    QString FriendListWebRoot;
    QString SystemAppKey;
    QString SystemAppSecret;
    QString SystemOauthToken;
    QString SystemOauthTokenSecret;
    QString SystemNotice;
    // Department notices by lower-case department ID.
    QMap<QString, QString> DeptNotices;

    QString DeptNotice(const QString& deptid) const { return DeptNotices.value(deptid.toLower()); }
    void SetDeptNotice(const QString& deptid, const QString& text) {
        DeptNotices.insert(deptid.toLower(), text);
    }
};
