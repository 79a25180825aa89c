#pragma once

#include "ServerRoom.h"
#include "ServiceSettings.h"
#include "UserAccount.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <memory>
#include <vector>

class QJsonObject;

// The accounts, rooms and service settings the server runs with, loaded
// from a JSON data file (see server/demo-users.json for the layout). Rooms
// created, edited or deleted at run time change only this copy.
class TDirectory {
public:
    enum class TLoginCheck { Ok, WrongUserOrPassword, Barred };

    // Replaces the content with the file's; on failure nothing changes and
    // error says what is wrong and where.
    bool Load(const QString& fileName, QString* error);
    bool LoadJson(const QByteArray& json, QString* error);

    const TServiceSettings& Service() const { return FService; }
    TServiceSettings& Service() { return FService; }

    TUserAccount* FindUser(const QString& userId) const;
    // In the order of the data file.
    const std::vector<TUserAccount*>& Users() const { return FUserOrder; }
    TLoginCheck Authenticate(const QString& userId, const QString& password,
                             TUserAccount** user) const;

    // What a password is checked against, copied so the slow check can run
    // on another thread.
    struct TStoredSecret {
        bool Exists = false;
        QString Hash;  // as TPasswordHash keeps it
        QString Plain; // a password the CRM wrote in the clear
    };
    TStoredSecret SecretOf(const QString& userId) const;
    // Thread-safe; an unknown account costs the same time as a wrong password.
    static bool CheckSecret(const TStoredSecret& secret, const QString& password);
    // After the check: Barred for a disabled account, else Ok.
    TLoginCheck Admit(const QString& userId, bool matches, TUserAccount** user) const;

    TServerRoom* FindRoom(int roomId) const;
    // By room ID.
    std::vector<TServerRoom*> Rooms() const;
    // Gives the room the next free ID and keeps it.
    TServerRoom* AddRoom(std::unique_ptr<TServerRoom> room);
    void RemoveRoom(int roomId);

private:
    bool ReadUsers(const QJsonObject& root, QString* error);
    bool ReadRooms(const QJsonObject& root, QString* error);
    bool ReadRelations(const QJsonObject& root, QString* error);
    void ReadService(const QJsonObject& root);

    TServiceSettings FService;
    std::map<QString, std::unique_ptr<TUserAccount>> FUsers; // by Key()
    std::vector<TUserAccount*> FUserOrder;
    std::map<int, std::unique_ptr<TServerRoom>> FRooms;
    int FLastRoomId = 0;
};
