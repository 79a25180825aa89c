// The server's small parts on their own: bar lists, permissions, the data
// file, file names and the command line.

#include "ServerFixture.h"

#include <BarList.h>
#include <Directory.h>
#include <FileNames.h>
#include <Permissions.h>
#include <ServerOptions.h>
#include <TestSupport.h>
#include <gtest/gtest.h>

namespace {

// Converts to UTF-8, so a result can be compared with a plain literal and GoogleTest prints it
// readably when a check fails. The Chinese literals below match only because they are UTF-8 as
// well.
std::string Str(const QString& s) {
    return s.toStdString();
}

} // namespace

// --- bar lists ----------------------------------------------------------------

TEST(BarListTest, NormalizesListsWhateverTheirSpacing) {
    // Normalize cuts the text at bars and spaces, drops empty pieces and repeated IDs, and puts
    // one bar around and between the rest. "| a || b  c|" yields the pieces a, b and c and so
    // "|a|b|c|". With no piece left the result is the empty string, not "|", so an empty list has
    // a single form.
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"", ""},
        {"|", ""},
        {"a", "|a|"},
        {"|a|b|", "|a|b|"},
        {"a|b", "|a|b|"},
        {"| a || b  c|", "|a|b|c|"},
        {"|a|A|b|", "|a|b|"}, // IDs compare without case: the first spelling stays
    };
    for (const Case& c : cases)
        EXPECT_EQ(Str(TBarList::Normalize(QString::fromUtf8(c.in))), c.out) << c.in;
}

TEST(BarListTest, MembershipIgnoresCaseAndNeedsWholeIds) {
    EXPECT_TRUE(TBarList::Contains(QStringLiteral("|abc|def|"), QStringLiteral("ABC")));
    // "ab" is the start of the entry "abc", so a plain substring search would wrongly find it. An
    // entry counts only as a whole, from bar to bar.
    EXPECT_FALSE(TBarList::Contains(QStringLiteral("|abc|def|"), QStringLiteral("ab")));
    // An empty ID is never a member, even though the list itself is not empty.
    EXPECT_FALSE(TBarList::Contains(QStringLiteral("|abc|"), QString()));
    // The new ID arrives with a stray bar, and the result is still in the normal form, without an
    // empty entry at the end.
    EXPECT_EQ(Str(TBarList::Add(QStringLiteral("|a|"), QStringLiteral("b|"))), "|a|b|");
    // Adding an ID that differs from an entry only in case leaves the list as it was, with the old
    // spelling.
    EXPECT_EQ(Str(TBarList::Add(QStringLiteral("|a|"), QStringLiteral("A"))), "|a|");
    EXPECT_EQ(Str(TBarList::Remove(QStringLiteral("|a|b|"), QStringLiteral("A"))), "|b|");
    // Taking out the last entry gives the empty string, the same form Normalize gives an empty
    // list.
    EXPECT_EQ(Str(TBarList::Remove(QStringLiteral("|a|"), QStringLiteral("a"))), "");
}

// --- permissions ---------------------------------------------------------------

class PermissionsTest : public ::testing::Test {
protected:
    // Runs before each TEST_F on a newly built fixture, so a test may change the loaded accounts
    // and rooms without affecting another. If the load fails, the fatal assertion keeps the test
    // body from running on an empty directory.
    void SetUp() override {
        QString error;
        ASSERT_TRUE(FDirectory.LoadJson(ServerTestData(), &error)) << Str(error);
    }
    // U and R dereference what they find at once, so the account or room must exist in the test
    // data. They hand out references into FDirectory, which later changes to that directory show
    // through.
    const TUserAccount& U(const char* id) const { return *FDirectory.FindUser(QLatin1String(id)); }
    const TServerRoom& R(int id) const { return *FDirectory.FindRoom(id); }

    TDirectory FDirectory;
};

// The relation has a direction, viewer first: wang has root among his contacts, while zhang has
// not.
TEST_F(PermissionsTest, ContactsFollowDepartmentAndType) {
    struct Case {
        const char* viewer;
        const char* other;
        bool contact;
    };
    const Case cases[] = {
        {"zhang", "wang", true}, // a customer sees the staff of his department
        {"zhang", "boss", true},  {"zhang", "li", false},  // but not the other customers
        {"wang", "zhang", true},                           // staff see everybody of the department
        {"wang", "chen", false},                           // nobody of another department
        {"zhang", "far", false},  {"root", "far", true},   // the super administrator sees everybody
        {"wang", "root", true},                            // and the staff see him
        {"zhang", "root", false}, {"wang", "wang", false}, // nobody is his own contact
        {"WANG", "Zhang", true},                           // IDs ignore case
    };
    for (const Case& c : cases) {
        // Looked up here rather than through U, so that a mistyped ID ends in a failed assertion
        // naming the pair instead of a null dereference. The row with "WANG" and "Zhang" also
        // depends on this lookup ignoring case.
        const TUserAccount* viewer = FDirectory.FindUser(QLatin1String(c.viewer));
        const TUserAccount* other = FDirectory.FindUser(QLatin1String(c.other));
        ASSERT_TRUE(viewer && other) << c.viewer << " " << c.other;
        EXPECT_EQ(TPermissions::IsContact(*viewer, *other), c.contact)
            << c.viewer << " sees " << c.other;
    }
    // The table shows that zhang does not see root as a contact, yet root may talk to him. MayTalk
    // is therefore not the same question as IsContact asked from the customer's side.
    EXPECT_TRUE(TPermissions::MayTalk(U("root"), U("zhang")));
    EXPECT_FALSE(TPermissions::MayTalk(U("zhang"), U("li")));
}

TEST_F(PermissionsTest, RoomRightsByRole) {
    struct Case {
        const char* user;
        int room;
        // The flags stand in the order of the six checks in the loop below; a new right needs its
        // column and its check in the same place. The rights are separate: the user "blocked"
        // still sees room 1 although IsBlockedFrom is true, so seeing a room does not imply being
        // let in.
        bool see, manage, moderate, teach, needsPassword, blocked;
    };
    const Case cases[] = {
        {"wang", 1, true, true, true, true, false, false},     // the owner
        {"asst", 1, true, false, true, true, false, false},    // an assistant
        {"boss", 1, true, true, true, true, false, false},     // the department's administrator
        {"root", 3, true, true, true, true, false, false},     // the super administrator
        {"zhang", 1, true, false, false, false, false, false}, // a customer
        {"zhang", 2, true, false, false, false, true, false},  // ... in the room with a password
        {"boss", 2, true, true, true, true, false, false},     // staff enter without it
        {"blocked", 1, true, false, false, false, false, true},
        {"zhang", 3, false, false, false, false, false, false}, // another department's room
        {"chen", 1, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        const TUserAccount& u = U(c.user);
        const TServerRoom& r = R(c.room);
        // Adds the user and the room to the message of each check that fails in this turn, which
        // is why the six checks carry no text of their own.
        SCOPED_TRACE(std::string(c.user) + " in room " + std::to_string(c.room));
        EXPECT_EQ(TPermissions::CanSeeRoom(u, r), c.see);
        EXPECT_EQ(TPermissions::CanManageRoom(u, r), c.manage);
        EXPECT_EQ(TPermissions::CanModerateRoom(u, r), c.moderate);
        EXPECT_EQ(TPermissions::CanTeachInRoom(u, r), c.teach);
        EXPECT_EQ(TPermissions::NeedsRoomPassword(u, r), c.needsPassword);
        EXPECT_EQ(TPermissions::IsBlockedFrom(u, r), c.blocked);
    }
}

TEST_F(PermissionsTest, AssistantListsAndPuttingOut) {
    // Used by two loops: the first asks who may edit the assistant list of room 1, the second who
    // may be put on such a list. The answers are nearly opposite: wang and boss may edit but not
    // be appointed, asst the reverse.
    struct Edit {
        const char* user;
        bool ok;
    };
    // The room window offers the assistant list to experts and
    // administrators, not to assistants or customers.
    for (const Edit& e : {Edit{"wang", true}, Edit{"boss", true}, Edit{"root", true},
                          Edit{"asst", false}, Edit{"zhang", false}, Edit{"chen", false}})
        EXPECT_EQ(TPermissions::CanEditAssistants(U(e.user), R(1)), e.ok) << e.user;

    // The order is who acts, then who is to go, always for room 1. Being able to moderate is not
    // enough, since the target's own standing counts too: asst may put out zhang but not wang or
    // boss.
    struct Out {
        const char* by;
        const char* target;
        bool ok;
    };
    const Out outs[] = {
        {"asst", "zhang", true}, // a customer
        {"wang", "asst", true},  // an assistant, a CTA-IB agent who does not manage the room
        {"asst", "wang", false}, // the owner
        {"asst", "boss", false}, // an administrator
        {"boss", "root", false}, // the super administrator
        {"wang", "wang", false}, // oneself
        {"boss", "chen", false}, // an expert is never put out
    };
    for (const Out& o : outs)
        EXPECT_EQ(TPermissions::CanBePutOut(U(o.by), U(o.target), R(1)), o.ok)
            << o.by << " putting out " << o.target;

    // Only CTA-IB agents are appointed; a customer who got onto the list
    // anyway gains nothing by it.
    for (const Edit& e :
         {Edit{"asst", true}, Edit{"zhang", false}, Edit{"wang", false}, Edit{"boss", false}})
        EXPECT_EQ(TPermissions::CanBeAssistant(U(e.user)), e.ok) << e.user;
    // Changes the loaded room in place, so the R(1) calls below see the new list. Both users are
    // now on it, but only asst has the account type that makes the entry count; the rights are
    // worked out from the list and the type together.
    FDirectory.FindRoom(1)->AssistantList = QStringLiteral("|asst|zhang|");
    EXPECT_FALSE(TPermissions::CanModerateRoom(U("zhang"), R(1)));
    EXPECT_FALSE(TPermissions::CanTeachInRoom(U("zhang"), R(1)));
    EXPECT_TRUE(TPermissions::CanTeachInRoom(U("asst"), R(1)));
}

TEST_F(PermissionsTest, CreatingRoomsAndForcingUsersOff) {
    // Three things must fit at once: the operator's right over the department, an owner who is an
    // expert, and an owner who belongs to that department. For root and chen, "D2" passes, "D1"
    // fails on the owner's department, and an empty department fails even for the super
    // administrator.
    struct Create {
        const char* op;
        const char* owner;
        const char* dept;
        bool ok;
    };
    const Create creates[] = {
        {"wang", "wang", "D1", true},   // an expert for himself in his department
        {"wang", "wang", "D2", false},  // not elsewhere
        {"wang", "chen", "D1", false},  // not for another expert
        {"boss", "wang", "D1", true},   // an administrator in his department
        {"boss", "chen", "D2", false},  // not in another
        {"root", "chen", "D2", true},   // a super administrator anywhere
        {"root", "zhang", "D1", false}, // the owner must be an expert
        {"root", "chen", "D1", false},  // ... of the room's department
        {"boss", "chen", "D1", false},  {"zhang", "wang", "D1", false}, {"root", "chen", "", false},
    };
    for (const Create& c : creates)
        EXPECT_EQ(TPermissions::CanCreateRoom(U(c.op), U(c.owner), QLatin1String(c.dept)), c.ok)
            << c.op << " creating for " << c.owner << " in " << c.dept;

    // Only administrators have this right, and rank limits it: boss reaches zhang and wang but not
    // far or root. The super administrator reaches boss, but not himself.
    struct Force {
        const char* admin;
        const char* target;
        bool ok;
    };
    const Force forces[] = {
        {"boss", "zhang", true},  {"boss", "wang", true}, {"boss", "far", false},
        {"boss", "root", false},  {"root", "boss", true}, {"root", "root", false},
        {"wang", "zhang", false}, {"zhang", "li", false},
    };
    for (const Force& f : forces)
        EXPECT_EQ(TPermissions::CanForceOffline(U(f.admin), U(f.target)), f.ok)
            << f.admin << " forcing " << f.target;
}

// Passwords, unlike IDs, compare with case, and a common beginning is not enough: "vip" and "vip8"
// differ. Two empty strings are equal, so a true result does not prove that anything was typed.
// The last pair has equal length and differs only in its second character.
TEST(SecretsTest, EqualOnlyWhenIdentical) {
    EXPECT_TRUE(TPermissions::SecretsEqual(u"vip", u"vip"));
    EXPECT_TRUE(TPermissions::SecretsEqual(u"", u""));
    EXPECT_FALSE(TPermissions::SecretsEqual(u"vip", u"VIP"));
    EXPECT_FALSE(TPermissions::SecretsEqual(u"vip", u"vip8"));
    EXPECT_FALSE(TPermissions::SecretsEqual(u"vip", u""));
    EXPECT_FALSE(TPermissions::SecretsEqual(u"密码", u"密吗"));
}

// --- the data file -------------------------------------------------------------

TEST(DirectoryTest, LoadsAccountsRoomsAndSettings) {
    TDirectory d;
    QString error;
    ASSERT_TRUE(d.LoadJson(ServerTestData(), &error)) << Str(error);
    EXPECT_EQ(d.Users().size(), 10u);
    // Users() keeps the order of the file, so the first account listed there comes first here.
    EXPECT_EQ(Str(d.Users().front()->UserId), "wang"); // file order
    // Asked in capitals, to show that the lookup ignores case while the account found is the one
    // from the file.
    const TUserAccount* zhang = d.FindUser(QStringLiteral("ZHANG"));
    ASSERT_TRUE(zhang);
    EXPECT_EQ(Str(zhang->NickName), "张三");
    EXPECT_EQ(zhang->PhoneMesCount, 20);
    EXPECT_EQ(Str(d.FindUser(QStringLiteral("barred"))->NickName), "barred"); // no nickname: the ID
    ASSERT_EQ(d.Rooms().size(), 3u);
    EXPECT_EQ(Str(d.FindRoom(1)->AssistantList), "|asst|");
    // Room 2 is the room whose password the permission table expects zhang to be asked for.
    EXPECT_TRUE(d.FindRoom(2)->NeedPwd());
    EXPECT_EQ(Str(d.Service().FtpPwd), "ftp-secret");
    // The department is given in lower case here and as "D1" in the permission tests; the notice
    // is found all the same.
    EXPECT_EQ(Str(d.Service().DeptNotice(QStringLiteral("d1"))), "一部公告");
}

TEST(DirectoryTest, AuthenticationOutcomes) {
    TDirectory d;
    ASSERT_TRUE(d.LoadJson(ServerTestData(), nullptr));
    // An unknown user and a wrong password give the same result, so the answer does not reveal
    // which IDs exist. Barred is reported only after the password has matched: "barred" with
    // "x-pw" gives Barred, with "wrong" it gives WrongUserOrPassword.
    struct Case {
        const char* user;
        const char* pwd;
        TDirectory::TLoginCheck result;
    };
    using C = TDirectory::TLoginCheck;
    const Case cases[] = {
        {"zhang", "z-pw", C::Ok},
        {"ZhAnG", "z-pw", C::Ok},
        {"zhang", "Z-PW", C::WrongUserOrPassword},
        {"zhang", "", C::WrongUserOrPassword},
        {"nobody", "z-pw", C::WrongUserOrPassword},
        {"", "", C::WrongUserOrPassword},
        {"barred", "x-pw", C::Barred},
        {"barred", "wrong", C::WrongUserOrPassword},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that each turn starts from null. Otherwise a pointer left by
        // an earlier success could hide or fake a result. The account is handed out on Ok alone,
        // and a barred user gets none even with the right password.
        TUserAccount* user = nullptr;
        EXPECT_EQ(d.Authenticate(QString::fromUtf8(c.user), QString::fromUtf8(c.pwd), &user),
                  c.result)
            << c.user << "/" << c.pwd;
        EXPECT_EQ(user != nullptr, c.result == C::Ok);
    }
}

TEST(DirectoryTest, RefusesBrokenDataAndKeepsWhatItHad) {
    // Each text breaks one rule. In order: not JSON, not an object, no users, no ID, no password,
    // a bar in the ID, an unknown user type, IDs equal but for case, a subscription to an unknown
    // user, room ID 0, an unknown room owner, an owner who is a customer, and a room ID used
    // twice. A bar is refused because "a|b" in a bar list would read as two IDs.
    const char* broken[] = {
        "not json",
        "[]",
        R"({"users": []})",
        R"({"users": [{"password": "p"}]})",
        R"({"users": [{"userid": "a"}]})",
        R"({"users": [{"userid": "a|b", "password": "p"}]})",
        R"({"users": [{"userid": "a", "password": "p", "usertype": 7}]})",
        R"({"users": [{"userid": "a", "password": "p"}, {"userid": "A", "password": "q"}]})",
        R"({"users": [{"userid": "a", "password": "p", "subscriptions": ["b"]}]})",
        R"({"users": [{"userid": "e", "password": "p", "usertype": 2}],
            "rooms": [{"roomid": 0, "roomname": "r", "deptid": "d", "createuser": "e"}]})",
        R"({"users": [{"userid": "e", "password": "p", "usertype": 2}],
            "rooms": [{"roomid": 1, "roomname": "r", "deptid": "d", "createuser": "nobody"}]})",
        R"({"users": [{"userid": "c", "password": "p", "usertype": 1}],
            "rooms": [{"roomid": 1, "roomname": "r", "deptid": "d", "createuser": "c"}]})",
        R"({"users": [{"userid": "e", "password": "p", "usertype": 2}],
            "rooms": [{"roomid": 1, "roomname": "r", "deptid": "d", "createuser": "e"},
                      {"roomid": 1, "roomname": "s", "deptid": "d", "createuser": "e"}]})",
    };
    TDirectory d;
    // Good data goes in first and the same object then takes all the broken texts. The checks
    // after the loop hold only if a load replaces the old contents after everything in the new
    // text has been accepted.
    ASSERT_TRUE(d.LoadJson(ServerTestData(), nullptr));
    for (const char* text : broken) {
        // New for each text, so a message left by the previous one cannot pass for this one's.
        QString error;
        EXPECT_FALSE(d.LoadJson(QByteArray(text), &error)) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
    }
    EXPECT_TRUE(d.FindUser(QStringLiteral("wang")));
    EXPECT_EQ(d.Rooms().size(), 3u);
}

TEST(DirectoryTest, NewRoomsGetFreshIds) {
    TDirectory d;
    ASSERT_TRUE(d.LoadJson(ServerTestData(), nullptr));
    // AddRoom takes over the room and returns a pointer to it. The ID is copied out here because
    // the room is gone after RemoveRoom. The test data holds three rooms, so the first new ID is
    // 4. Counting up from the highest ID still present would give 4 again after the removal, but
    // the next one has to be 5.
    const int a = d.AddRoom(std::make_unique<TServerRoom>())->RoomID;
    d.RemoveRoom(a);
    const int b = d.AddRoom(std::make_unique<TServerRoom>())->RoomID;
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 5); // an ID is never given twice
    EXPECT_EQ(d.FindRoom(4), nullptr);
}

TEST(DirectoryTest, TheDemoDataFileLoads) {
    TDirectory d;
    QString error;
    // The path starts from the source tree, so the test reads the demo file itself and needs that
    // tree when it runs.
    ASSERT_TRUE(d.Load(SourceDir() + QStringLiteral("/server/demo-users.json"), &error))
        << Str(error);
    // Every kind of user is there to try the client with.
    QSet<int> types;
    for (const TUserAccount* u : d.Users())
        types.insert(u->UserType);
    // Compares the whole set: a missing type fails, and so does an additional one. Several users
    // of one type count once.
    EXPECT_EQ(types, (QSet<int>{1, 2, 3, 4, 99}));
    EXPECT_FALSE(d.Rooms().empty());
    // Becomes true at the first room with a password and stays so; one such room is enough.
    bool passwordRoom = false;
    for (const TServerRoom* r : d.Rooms())
        passwordRoom = passwordRoom || r->NeedPwd();
    EXPECT_TRUE(passwordRoom);
    // The demo script logs in as expert01 with the demo password.
    EXPECT_EQ(d.Authenticate(QStringLiteral("expert01"), QStringLiteral("demo123"), nullptr),
              TDirectory::TLoginCheck::Ok);
}

TEST(DirectoryTest, MissingFileIsReported) {
    TDirectory d;
    QString error;
    EXPECT_FALSE(d.Load(QStringLiteral("/nonexistent/users.json"), &error));
    // The message has to name the path, so that whoever mistyped it can see which file was tried.
    EXPECT_TRUE(error.contains(QStringLiteral("/nonexistent/users.json")));
}

// --- file names ----------------------------------------------------------------

TEST(FileNamesTest, BareNamesAndUploadNames) {
    // Both slash and backslash end a directory part, whatever system the server runs on, and only
    // what follows the last one is kept, without outer spaces. "dir/" leaves nothing and ".." is
    // no file name, so both give the empty string, which callers must treat as no usable name.
    struct Bare {
        const char* in;
        const char* out;
    };
    const Bare bares[] = {
        {"report.pdf", "report.pdf"},
        {"C:\\docs\\报告.doc", "报告.doc"},
        {"/etc/passwd", "passwd"},
        {"../../x.mp3", "x.mp3"},
        {"..", ""},
        {"dir/", ""},
        {" song.mp3 ", "song.mp3"},
    };
    for (const Bare& b : bares)
        EXPECT_EQ(Str(TFileNames::BareName(QString::fromUtf8(b.in))), b.out) << b.in;

    // An upload name is exactly 32 hexadecimal digits in either case, with or without an
    // extension. Unlike BareName, this check repairs nothing: a leading "../" makes the name
    // invalid. The row ending in a newline matters because a regular expression's "$" can also
    // match just before a final newline.
    struct Upload {
        const char* name;
        bool ok;
    };
    const Upload uploads[] = {
        {"0123456789abcdef0123456789ABCDEF.jpg", true},
        {"0123456789abcdef0123456789abcdef", true},
        {"0123456789abcdef0123456789abcde.jpg", false},  // 31 digits
        {"0123456789abcdef0123456789abcdeg.jpg", false}, // not hexadecimal
        {"0123456789abcdef0123456789abcdef.j/g", false},
        {"../0123456789abcdef0123456789abcdef.jpg", false},
        {"0123456789abcdef0123456789abcdef.jpg\n", false},
        {"", false},
    };
    for (const Upload& u : uploads)
        EXPECT_EQ(TFileNames::IsUploadName(QString::fromUtf8(u.name)), u.ok) << u.name;
}

// --- command line ----------------------------------------------------------------

TEST(ServerOptionsTest, DefaultsListenOnLoopback) {
    TServerOptions o;
    QString error;
    // The first argument is the program name, as in argv, and is not read as an option. Parse
    // succeeds without --users; the empty UsersFile is how a caller learns that none was given.
    ASSERT_TRUE(o.Parse({QStringLiteral("lumora-server")}, &error)) << Str(error);
    EXPECT_EQ(Str(o.Host), "127.0.0.1");
    EXPECT_EQ(o.Port, 8821);
    EXPECT_TRUE(o.UsersFile.isEmpty());
    EXPECT_EQ(Str(o.CodePage), "GBK");
    EXPECT_FALSE(o.HelpRequested);
}

TEST(ServerOptionsTest, ReadsEveryOption) {
    TServerOptions o;
    QString error;
    // Mixes both spellings, "--host ::1" with the value as the next argument and "--port=0" with
    // it attached. Zero is accepted for the port, where binding lets the system choose a free one,
    // and for the login timeout.
    ASSERT_TRUE(o.Parse(
        {QStringLiteral("lumora-server"), QStringLiteral("--host"), QStringLiteral("::1"),
         QStringLiteral("--port=0"), QStringLiteral("--users"), QStringLiteral("u.json"),
         QStringLiteral("--codepage"), QStringLiteral("UTF-8"), QStringLiteral("--max-frame-bytes"),
         QStringLiteral("4096"), QStringLiteral("--login-timeout"), QStringLiteral("0"),
         QStringLiteral("--idle-timeout"), QStringLiteral("30"),
         QStringLiteral("--max-connections"), QStringLiteral("5")},
        &error))
        << Str(error);
    EXPECT_EQ(Str(o.Host), "::1");
    EXPECT_EQ(o.Port, 0);
    EXPECT_EQ(Str(o.UsersFile), "u.json");
    EXPECT_EQ(Str(o.CodePage), "UTF-8");
    EXPECT_EQ(o.Limits.MaxFrameBytes, 4096);
    EXPECT_EQ(o.Limits.LoginTimeoutMs, 0);
    // Timeouts are given in seconds and stored in milliseconds: 30 becomes 30000.
    EXPECT_EQ(o.Limits.IdleTimeoutMs, 30000);
    EXPECT_EQ(o.MaxConnections, 5);
}

TEST(ServerOptionsTest, RefusesMistakes) {
    // Several rows sit just past a limit: 65536 is one more than the highest port, and -1 one less
    // than the lowest. Zero connections are refused although a zero port or login timeout is
    // accepted, so the lower bound differs from option to option. "extra" fails because arguments
    // that belong to no option are not taken.
    const QStringList mistakes[] = {
        {QStringLiteral("--port"), QStringLiteral("65536")},
        {QStringLiteral("--port"), QStringLiteral("-1")},
        {QStringLiteral("--port"), QStringLiteral("http")},
        {QStringLiteral("--host"), QStringLiteral("localhost")}, // numeric addresses only
        {QStringLiteral("--codepage"), QStringLiteral("NO-SUCH-CODEPAGE")},
        {QStringLiteral("--max-frame-bytes"), QStringLiteral("10")},
        {QStringLiteral("--idle-timeout"), QStringLiteral("-5")},
        {QStringLiteral("--max-connections"), QStringLiteral("0")},
        {QStringLiteral("--bogus")},
        {QStringLiteral("extra")},
    };
    for (const QStringList& args : mistakes) {
        // A new object for each row, so nothing parsed from one mistake carries over into the
        // next.
        TServerOptions o;
        QString error;
        EXPECT_FALSE(o.Parse(QStringList{QStringLiteral("lumora-server")} + args, &error))
            << Str(args.join(' '));
        EXPECT_FALSE(error.isEmpty());
    }
    TServerOptions help;
    // Asking for help counts as success, so a caller has to look at HelpRequested as well as the
    // return value before it starts the server.
    EXPECT_TRUE(help.Parse({QStringLiteral("lumora-server"), QStringLiteral("--help")}, nullptr));
    EXPECT_TRUE(help.HelpRequested);
    EXPECT_TRUE(TServerOptions::HelpText().contains(QStringLiteral("--users")));
}
