#pragma once

#include <QString>
#include <QStringView>

struct TUserAccount;
class TServerRoom;

// Who may do what. User types: 1 customer, 2 expert, 3 department
// administrator, 4 CTA-IB, 99 super administrator.
//
// Directory: a user sees the other users of his department, except that a
// customer sees only the staff (everyone who is not a customer); super
// administrators see everybody, and staff see the super administrators.
// Users linked by a relation (an expert and his follower, a user and his
// superior) see each other whatever their departments.
// Rooms: a user sees the rooms of his department, a super administrator all.
class TPermissions {
public:
    enum TUserType { Customer = 1, Expert = 2, DeptAdmin = 3, CtaIb = 4, SuperAdmin = 99 };

    static bool IsKnownUserType(int type);
    static bool IsStaff(const TUserAccount& user);
    // A super administrator, or the administrator of this department.
    static bool IsAdminOf(const TUserAccount& user, const QString& deptid);

    // other appears in viewer's contact list.
    static bool IsContact(const TUserAccount& viewer, const TUserAccount& other);
    // One-to-one messages need the two to know each other one way or the other.
    static bool MayTalk(const TUserAccount& a, const TUserAccount& b);

    static bool CanSeeRoom(const TUserAccount& user, const TServerRoom& room);
    // Edit, delete, assistant list: the owner and the administrators.
    static bool CanManageRoom(const TUserAccount& user, const TServerRoom& room);
    // Notice, black list, putting members out: managers and assistants.
    static bool CanModerateRoom(const TUserAccount& user, const TServerRoom& room);
    // Instructions and music: the owner and his assistants only.
    static bool CanTeachInRoom(const TUserAccount& user, const TServerRoom& room);
    // Customers and CTA-IB agents type the password; the room's own staff,
    // experts and administrators enter without it.
    static bool NeedsRoomPassword(const TUserAccount& user, const TServerRoom& room);
    // A blocked manager would lock himself out; the black list binds the others.
    static bool IsBlockedFrom(const TUserAccount& user, const TServerRoom& room);

    // Creating a room for owner in deptid: an expert for himself in his own
    // department, an administrator for any expert of a department he runs.
    static bool CanCreateRoom(const TUserAccount& operatorUser, const TUserAccount& owner,
                              const QString& deptid);
    static bool CanForceOffline(const TUserAccount& admin, const TUserAccount& target);

    // Compares secrets without an early exit, so timing tells nothing.
    static bool SecretsEqual(QStringView a, QStringView b);
};
