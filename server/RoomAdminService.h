#pragma once

#include <JsonObject.h>
#include <QString>

class TJsonWriter;
class TRoomService;
class TRouter;
class TServerContext;
class TServerRoom;
class TServerSession;
struct TUserAccount;

// The room service's directory side: signing on and the room list, and
// what managers do to rooms (create, edit, delete, assistants, black list,
// putting members out). Changes go to everybody who has the room in his
// list or sits in it, so every client's room list stays true.
class TRoomAdminService {
public:
    static constexpr int MaxRooms = 1000;
    static constexpr int MaxNameLength = 30;
    static constexpr int MaxPasswordLength = 16;
    static constexpr int MaxMarkLength = 200;
    static constexpr int MaxNoticeLength = 8000;

    TRoomAdminService(TServerContext& context, TRouter& router, TRoomService& rooms);

private:
    void SignOn(TServerSession& session, const TJsonObject& m);
    void CreateRoom(TServerSession& session, const TJsonObject& m);
    void RefuseCreate(TServerSession& session, const QString& info);
    void EditRoom(TServerSession& session, const TJsonObject& m);
    void RefuseEdit(TServerSession& session, const QString& info);
    void DeleteRoom(TServerSession& session, const TJsonObject& m);
    void SetAssistant(TServerSession& session, const TJsonObject& m);
    void KickUser(TServerSession& session, const TJsonObject& m);
    void ChangeBackList(TServerSession& session, const TJsonObject& m);
    void ChangeAssistants(TServerSession& session, const TJsonObject& m);
    // The room a management command names, when the sender may run it.
    enum class TRight { Moderate, EditAssistants };
    TServerRoom* ManagedRoom(TServerSession& session, const TJsonObject& m, TRight right,
                             const char* what);
    // The room fields' limits; an empty text when they hold.
    static QString CheckRoomFields(const QString& name, const QString& password,
                                   const QString& mark);

    TServerContext& FContext;
    TRoomService& FRooms;
};
