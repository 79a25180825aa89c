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
    // Edit, delete: the owner and the administrators.
    static bool CanManageRoom(const TUserAccount& user, const TServerRoom& room);
    // The room's staff as the room window shows them: the managers, the
    // assistants who are not customers and the department's experts (a
    // visiting expert gets the same composers and member menu as the owner).
    static bool IsRoomStaff(const TUserAccount& user, const TServerRoom& room);
    // Who may be appointed an assistant: CTA-IB agents, the only users the
    // room window offers it for.
    static bool CanBeAssistant(const TUserAccount& user);
    // Notice, black list, putting members out, appointing assistants: the staff.
    static bool CanModerateRoom(const TUserAccount& user, const TServerRoom& room);
    // Replacing the assistant list: the managers and the department's experts
    // (the window offers the list to experts and administrators, not to
    // assistants).
    static bool CanEditAssistants(const TUserAccount& user, const TServerRoom& room);
    // Instructions and music: the staff.
    static bool CanTeachInRoom(const TUserAccount& user, const TServerRoom& room);
    // Who can be put out of a room: customers and CTA-IB agents who do not
    // manage it, never oneself.
    static bool CanBePutOut(const TUserAccount& by, const TUserAccount& target,
                            const TServerRoom& room);
    // Customers and CTA-IB agents type the password; the room's own staff,
    // experts and administrators enter without it.
    static bool NeedsRoomPassword(const TUserAccount& user, const TServerRoom& room);
    // A blocked manager would lock himself out; the black list binds the others.
    static bool IsBlockedFrom(const TUserAccount& user, const TServerRoom& room);

    // Creating a room for owner in deptid, which must be the owner's
    // department: an expert for himself, an administrator for any expert of
    // a department he runs.
    static bool CanCreateRoom(const TUserAccount& operatorUser, const TUserAccount& owner,
                              const QString& deptid);
    static bool CanForceOffline(const TUserAccount& admin, const TUserAccount& target);

    // The microblog module (90) in the account's module list.
    static bool HasMicroblogModule(const TUserAccount& user);
    // Who the post dialog lets post to the service's official account:
    // experts and administrators always, a CTA-IB agent only with teaching
    // rights, anyone else with the microblog module. Only they receive the
    // official account's token pair at login.
    static bool MayPostOfficially(const TUserAccount& user);
    // Who posts to the microblog at all (officially or to his own account):
    // only they receive the application key and secret at login.
    static bool MayPostToMicroblog(const TUserAccount& user);

    // Compares secrets without an early exit, so timing tells nothing.
    static bool SecretsEqual(QStringView a, QStringView b);
};
