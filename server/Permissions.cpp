/*
 * Answers permission questions from an account's type, department, relations and module list and
 * from a room's owner and lists. The functions keep no state and build on one another: IsAdminOf
 * feeds CanManageRoom, which feeds IsRoomStaff, which decides moderation, teaching and entry
 * without a password. A change to one of the lower rules therefore moves the ones above it.
 * Department ids are compared without regard to case throughout.
 */
#include "Permissions.h"

#include "ServerRoom.h"
#include "UserAccount.h"

#include <ListMembership.h>

bool TPermissions::IsKnownUserType(int type) {
    return type == Customer || type == Expert || type == DeptAdmin || type == CtaIb ||
           type == SuperAdmin;
}

bool TPermissions::IsStaff(const TUserAccount& user) {
    return user.UserType != Customer;
}

bool TPermissions::IsAdminOf(const TUserAccount& user, const QString& deptid) {
    if (user.UserType == SuperAdmin)
        return true;
    return user.UserType == DeptAdmin && user.Deptid.compare(deptid, Qt::CaseInsensitive) == 0;
}

// The order matters. A relation is tested before the super administrator rule, so a linked
// customer does see a super administrator, while an unlinked one does not, even in the same
// department.
bool TPermissions::IsContact(const TUserAccount& viewer, const TUserAccount& other) {
    if (&viewer == &other || viewer.Key() == other.Key())
        return false;
    if (viewer.UserType == SuperAdmin)
        return true;
    if (viewer.Related.contains(other.Key()))
        return true;
    if (other.UserType == SuperAdmin)
        return IsStaff(viewer);
    if (viewer.Deptid.compare(other.Deptid, Qt::CaseInsensitive) != 0)
        return false;
    return IsStaff(viewer) || IsStaff(other);
}

// Tests both directions because IsContact is not symmetric: a customer does not list an unlinked
// super administrator, but is listed by him, so the two may talk.
bool TPermissions::MayTalk(const TUserAccount& a, const TUserAccount& b) {
    return IsContact(a, b) || IsContact(b, a);
}

bool TPermissions::CanSeeRoom(const TUserAccount& user, const TServerRoom& room) {
    return user.UserType == SuperAdmin ||
           user.Deptid.compare(room.Deptid, Qt::CaseInsensitive) == 0;
}

bool TPermissions::CanManageRoom(const TUserAccount& user, const TServerRoom& room) {
    return room.IsOwner(user) || IsAdminOf(user, room.Deptid);
}

namespace {
// The type is already Expert, so CanSeeRoom comes down to its department comparison here.
bool IsDepartmentExpert(const TUserAccount& user, const TServerRoom& room) {
    return user.UserType == TPermissions::Expert && TPermissions::CanSeeRoom(user, room);
}
} // namespace

bool TPermissions::IsRoomStaff(const TUserAccount& user, const TServerRoom& room) {
    // A customer on the assistant list gets nothing from his room window.
    return CanManageRoom(user, room) || (room.IsAssistant(user) && IsStaff(user)) ||
           IsDepartmentExpert(user, room);
}

bool TPermissions::CanBeAssistant(const TUserAccount& user) {
    return user.UserType == CtaIb;
}

bool TPermissions::CanModerateRoom(const TUserAccount& user, const TServerRoom& room) {
    return IsRoomStaff(user, room);
}

bool TPermissions::CanEditAssistants(const TUserAccount& user, const TServerRoom& room) {
    return CanManageRoom(user, room) || IsDepartmentExpert(user, room);
}

bool TPermissions::CanTeachInRoom(const TUserAccount& user, const TServerRoom& room) {
    return IsRoomStaff(user, room);
}

// Being an assistant gives no protection: a CTA-IB agent on the assistant list can be put out
// unless he manages the room.
bool TPermissions::CanBePutOut(const TUserAccount& by, const TUserAccount& target,
                               const TServerRoom& room) {
    if (by.Key() == target.Key() || CanManageRoom(target, room))
        return false;
    return target.UserType == Customer || target.UserType == CtaIb;
}

// A CTA-IB assistant is room staff and enters freely; a customer on the assistant list is not, and
// still types the password.
bool TPermissions::NeedsRoomPassword(const TUserAccount& user, const TServerRoom& room) {
    if (!room.NeedPwd() || CanModerateRoom(user, room))
        return false;
    return user.UserType == Customer || user.UserType == CtaIb;
}

bool TPermissions::IsBlockedFrom(const TUserAccount& user, const TServerRoom& room) {
    return !CanManageRoom(user, room) && room.IsBlocked(user);
}

bool TPermissions::CanCreateRoom(const TUserAccount& operatorUser, const TUserAccount& owner,
                                 const QString& deptid) {
    // A room belongs to its expert's department: its members are his.
    if (owner.UserType != Expert || deptid.isEmpty() ||
        owner.Deptid.compare(deptid, Qt::CaseInsensitive) != 0)
        return false;
    if (operatorUser.UserType == Expert)
        return operatorUser.Key() == owner.Key() &&
               operatorUser.Deptid.compare(deptid, Qt::CaseInsensitive) == 0;
    return IsAdminOf(operatorUser, deptid);
}

// A department administrator reaches only his own department, and there neither a fellow
// administrator nor a super administrator.
bool TPermissions::CanForceOffline(const TUserAccount& admin, const TUserAccount& target) {
    if (admin.Key() == target.Key())
        return false;
    if (admin.UserType == SuperAdmin)
        return true;
    return admin.UserType == DeptAdmin && IsAdminOf(admin, target.Deptid) &&
           target.UserType != DeptAdmin && target.UserType != SuperAdmin;
}

bool TPermissions::HasMicroblogModule(const TUserAccount& user) {
    return HasModule(QStringLiteral("90"), user.EnumModule);
}

bool TPermissions::MayPostOfficially(const TUserAccount& user) {
    switch (user.UserType) {
    case Expert:
    case DeptAdmin:
    case SuperAdmin:
        return true;
    // IBTeach alone decides here. An agent with the module but no teaching rights gets false, yet
    // MayPostToMicroblog still lets him post through its second test.
    case CtaIb:
        return user.IBTeach;
    default:
        return HasMicroblogModule(user);
    }
}

bool TPermissions::MayPostToMicroblog(const TUserAccount& user) {
    return MayPostOfficially(user) || HasMicroblogModule(user);
}

bool TPermissions::SecretsEqual(QStringView a, QStringView b) {
    // Walk the longer text whole so the time depends on lengths only.
    const qsizetype n = qMax(a.size(), b.size());
    // Starting at 1 for unequal lengths keeps a text from equalling itself plus trailing zero
    // characters, since missing positions are read as 0. Differences are only ever added with |=,
    // so a later match cannot undo an earlier mismatch.
    char16_t diff = a.size() == b.size() ? 0 : 1;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = i < a.size() ? a[i].unicode() : 0;
        const char16_t y = i < b.size() ? b[i].unicode() : 0;
        diff |= static_cast<char16_t>(x ^ y);
    }
    return diff == 0;
}
