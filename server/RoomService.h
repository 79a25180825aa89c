#pragma once

#include <JsonObject.h>

class TJsonWriter;
class TRouter;
class TServerContext;
class TServerRoom;
class TServerSession;
struct TUserAccount;

// Life inside a room: entering and leaving, public and one-to-one room
// messages, trading instructions, uploaded pictures and background music.
// The sender of everything relayed is the account logged in on the
// connection, whatever the message claims.
class TRoomService {
public:
    TRoomService(TServerContext& context, TRouter& router);

    // Takes the account out of every room, telling the members left.
    void LeaveAllRooms(const TUserAccount& user);
    // Takes a member out of one room and tells the members left; tellHim
    // also sends the leave message to the member himself.
    void RemoveMember(TServerRoom& room, const TUserAccount& user, bool tellHim);

private:
    void EnterRoom(TServerSession& session, const TJsonObject& m);
    void RefuseEntry(TServerSession& session, int roomId, const QString& info);
    void ExitRoom(TServerSession& session, const TJsonObject& m);
    void RoomMessage(TServerSession& session, const TJsonObject& m);
    void Instruction(TServerSession& session, const TJsonObject& m);
    void RefuseTooLong(TServerSession& session, const TServerRoom& room, const QString& field);
    void ChargeSubscribers(const TServerRoom& room, const QString& content);
    void ImageUploadEnd(TServerSession& session, const TJsonObject& m);
    void MusicPlay(TServerSession& session, const TJsonObject& m);
    void MusicPosition(TServerSession& session, const TJsonObject& m);
    // The room the message names when the sender is present in it.
    TServerRoom* PresentRoom(TServerSession& session, const TJsonObject& m, const char* what);
    TJsonWriter MusicMessage(const TUserAccount& user, const TServerRoom& room,
                             const QString& bareName, qint64 playType, bool loop) const;

    TServerContext& FContext;
};
