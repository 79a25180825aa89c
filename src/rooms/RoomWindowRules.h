#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Who looks at a room window: what the window shows and offers depends on
// the viewer's user type and, for a CTA-IB user, on whether he is one of the
// room's assistants. Everything the window decides is derived from this.
struct TRoomViewer {
    int UserType = 1; // 1 customer, 2 expert, 3 dept. administrator, 4 CTA-IB, 99 super admin.
    bool IsAssistant = false;   // in the room's assistant list (matters for type 4 only)
    bool IBTeach = false;       // CTA-IB agent with teaching rights
    bool HasRealTrade = false;  // module "80"
    bool HasMicroblog = false;  // module "90"
    bool HasWeiboToken = false; // own microblog token and secret both non-blank
    bool CourseRunning = false; // the room's teaching course is running at entry

    // Types 2, 3, 99 and assistants: they see every member and manage the room.
    bool IsRoomManager() const;
};

// Staff: experts, department administrators and super administrators.
bool IsStaffType(int userType);

// What a room window shows, by viewer. The window applies it once after
// creation; the two course-dependent parts when the room record is set.
struct TRoomWindowLayout {
    bool InstructionComposer = true;
    bool UserList = true;
    bool NoticeComposer = true;
    bool ExpertProfile = true;
    bool Disclaimer = false;
    // Without composer and user list the instruction pane fills its group and
    // the bottom right area shrinks.
    bool CompactRight = false;
    bool MesWeibo = false;
    bool CmdWeibo = false;
    bool CmdWeiboChecked = false;
    bool MusicButton = false;
    bool TeachStrip = false;
    bool RealTrade = false; // "关联实盘交易" shown and checked
    bool MusicReadyAtStart = false;
    bool UserMenu = false;
};

TRoomWindowLayout RoomWindowLayout(const TRoomViewer& viewer);

// The recipient box and member list.
// The role word of a member in the recipient box.
QString RoomRoleWord(int userType, bool isAssistant);
// "[" + role + "]" + nickname.
QString RecipientText(int userType, bool isAssistant, const QString& nickName);
// nickname + "[" + user ID + "]".
QString MemberRowText(const QString& userId, const QString& nickName);
// Whether the viewer's list shows a member of this type.
bool IsMemberListedFor(const TRoomViewer& viewer, int memberType, bool memberIsAssistant);
QString MemberCountCaption(int rows);
QString ExpertStateText(const QString& expertNickName, bool online);

// The user pop-up menu. An item left empty keeps the visibility it had.
struct TUserMenuState {
    bool Opens = false;
    std::optional<bool> SetAssistant;
    std::optional<bool> Kick;
    std::optional<bool> ViewBackList;
    std::optional<bool> ViewAssistant;
};
struct TSelectedMember {
    QString UserId;
    int UserType = 0;
    bool IsAssistant = false;
};
TUserMenuState UserMenuState(const TRoomViewer& viewer, const QString& ownUserId,
                             const std::optional<TSelectedMember>& selected);

// The window's fixed texts.
QString RoomGuideHtml();
QString InputGroupCaption(const QString& date, const QString& weekday);
QString InstructionGroupCaption(const QString& date, const QString& weekday);
// pageServer + "/expert/" + user ID + ".html", the user ID percent-encoded;
// without a page server "Http://" + the FTP host stands in for it. Empty when
// there is neither or no user.
QString ExpertPageAddress(const QString& pageServer, const QString& ftpHost,
                          const QString& createUser);

// The teaching plug-in's command line: one argument, its seven fields
// joined by "|" (server host, port, user ID, nickname, "-1" for an expert
// else "0", the strip's window handle, the room's window handle).
QString TeachPluginArgument(const QString& serverHost, const QString& userId,
                            const QString& nickName, int userType, quint64 stripHandle,
                            quint64 windowHandle);
constexpr int TeachPluginPort = 6789;
