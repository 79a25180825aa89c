#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

class QDir;
class TDirectory;
class TFileShareList;
class TServerRoom;
struct TSharedFile;
struct TUserAccount;

// A department's own addresses of the four service pages; an empty one
// means the service-wide address.
struct TDeptServicePages {
    QString Quotation;
    QString Research;
    QString Knowledge;
    QString Activities;
};

// The server's SQLite database: the CRM's tables (t_operator, t_dept,
// t_userrel, T_ChatRoom) and the server's own (srv_*). The server loads
// everything at start and writes each change through at once, so a server
// killed at any moment restarts with what it had told its clients.
//
// Every write is a bound statement. A store that is not open takes the
// writes and does nothing, so the server also runs from a data file alone.
// A failed write is logged and the server goes on with its memory copy.
class TServerStore {
public:
    static constexpr int HistoryLength = 50;

    TServerStore();
    ~TServerStore();
    TServerStore(const TServerStore&) = delete;
    TServerStore& operator=(const TServerStore&) = delete;

    // Opens an existing database.
    bool Open(const QString& fileName, QString* error);
    // Makes a new database (the file must not exist) from the schema files
    // crm-schema.sql, server-schema.sql and (when present)
    // server-crm-tables.sql of sqlDir, then fills it from a
    // data file in the layout of demo-users.json, with passwords hashed,
    // and, when the schema has the customer tables, with the demo customers
    // of crm-demo-customers.sql.
    bool CreateFromData(const QString& fileName, const QString& sqlDir, const QByteArray& json,
                        QString* error);
    bool IsOpen() const;
    void Close();

    // Fills the directory (accounts, relations, rooms with their history,
    // settings and notices) and the shared files.
    bool Load(TDirectory& directory, TFileShareList& files, QString* error);

    // --- rows the CRM changes while the server runs ----------------------
    enum class TRefresh { Refreshed, Gone, NoStore };
    // Re-reads the account's row (barred flag, type, modules, department,
    // SMS balance, password...) so that what the CRM changed holds at once.
    // Gone: the CRM deleted the account.
    TRefresh RefreshUser(TUserAccount& user) const;
    // Re-reads the SMS balance only.
    void RefreshSmsBalance(TUserAccount& user) const;
    // Takes count messages off the balance in the database itself, so a
    // top-up written by the CRM meanwhile is kept; false, and nothing taken,
    // when the balance is short. The account's balance is re-read after.
    // Without a database the memory copy is the balance.
    bool SpendSms(TUserAccount& user, int count);
    // Gives back what SpendSms took for messages the gateway refused.
    void RefundSms(TUserAccount& user, int count);
    // Counts a login and notes its time.
    void NoteLogin(const TUserAccount& user);
    // Re-reads every room's course times from T_ChatRoom, where the CRM's
    // course schedule edits them while the server runs.
    void RefreshCourseTimes(TDirectory& directory) const;
    // The department's row of T_DeptService; empty pages without one.
    TDeptServicePages DeptServicePages(const QString& deptid) const;

    // --- writes ---------------------------------------------------------
    void SaveRoom(const TServerRoom& room);
    void DeleteRoom(int roomId);
    void AddHistory(int roomId, int protocol, const QString& text);
    // The microblog token (the SMS balance is written by SpendSms).
    void SaveUserState(const TUserAccount& user);
    void SavePasswordHash(const TUserAccount& user);
    void SaveSubscription(const TUserAccount& follower, const TUserAccount& expert, bool on);
    // Scope "system" (deptid empty) or "dept".
    void SaveNotice(const QString& scope, const QString& deptid, const QString& content);
    void SaveFile(const TSharedFile& file);
    void DeleteFile(int fileId);
    // Login-answer settings given on the command line replace the stored ones.
    void SaveSettings(const QMap<QString, QString>& settings);

private:
    bool RunScript(const QString& fileName, QString* error);
    bool RunOptionalScript(const QString& fileName, QString* error);
    bool SeedCustomers(const QDir& sqlDir, QString* error);
    bool HasTable(const QString& table) const;
    bool Import(const QByteArray& json, QString* error);
    QByteArray DirectoryJson(QString* error) const;
    bool LoadHistory(TDirectory& directory, QString* error) const;
    bool LoadFiles(TFileShareList& files, QString* error) const;
    // Runs a statement with its values bound in order; false and a log line
    // on failure.
    bool Exec(const QString& sql, const QVariantList& values, QString* error = nullptr) const;

    QString FConnection; // the QSqlDatabase connection name, unique per store
    bool FOpen = false;
};
