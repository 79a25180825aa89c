// The helper's steps on a fake window tree: the same code the Win32 helper
// runs on the desktop's windows.
#include <OrderFormFiller.h>
#include <gtest/gtest.h>
#include <map>

namespace {

// Selected stays -1 until SelectItem is called, so a test can tell an untouched box from one set
// to its first item, 0.
struct TFakeWindow {
    std::wstring Class;
    std::wstring Caption;
    std::vector<int> Children;
    int Parent = -1;
    int Selected = -1;
};

// Windows are numbered from 1; 0 is "none".
class TFakeTree {
public:
    // Children are kept in the order they are added, and FirstChild and Next walk them in that
    // order. The order of Add calls is therefore the sibling order that the filler sees.
    int Add(int parent, const wchar_t* cls, const wchar_t* caption = L"") {
        FWindows.push_back({cls, caption, {}, parent});
        const int id = static_cast<int>(FWindows.size());
        if (parent)
            W(parent).Children.push_back(id);
        else
            FTop.push_back(id);
        return id;
    }
    // The id must come from Add: 0, the "none" value, has no entry. The reference lasts only until
    // the next Add, which may move the vector's storage.
    TFakeWindow& W(int id) { return FWindows[static_cast<std::size_t>(id - 1)]; }

    std::vector<int> TopLevel() { return FTop; }
    int FirstChild(int h) { return W(h).Children.empty() ? 0 : W(h).Children.front(); }
    int Next(int h) {
        // A top-level window has parent 0, so its siblings are in FTop.
        const std::vector<int>& s = W(h).Parent ? W(W(h).Parent).Children : FTop;
        for (std::size_t i = 0; i + 1 < s.size(); ++i)
            if (s[i] == h)
                return s[i + 1];
        // Reached for the last sibling, which ends a walk over the children.
        return 0;
    }
    std::wstring ClassName(int h) { return W(h).Class; }
    std::wstring Caption(int h) { return W(h).Caption; }
    void SetText(int h, const std::wstring& t) {
        W(h).Caption = t;
        ++Writes;
    }
    void SelectItem(int h, int i) {
        W(h).Selected = i;
        ++Writes;
    }
    // Counts text and selection changes alike, so that a test can show that a form was not touched
    // at all, not even in part.
    int Writes = 0;

private:
    std::vector<TFakeWindow> FWindows;
    std::vector<int> FTop;
};

struct TTerminalIds {
    int Goods = 0, Price = 0, Lots = 0, OpenClose = 0, Direction = 0;
};

// Builds the nested panels, pages and sheets down to the order form and returns the ids of its
// five inputs. The two edits have no caption or class of their own to tell them apart, so their
// place after the buttons matters. Without the order tab the tree keeps its shape and only the
// caption of that sheet changes.
TTerminalIds AddTerminal(TFakeTree& t, const wchar_t* caption, bool withOrderTab = true) {
    TTerminalIds ids;
    const int main = t.Add(0, L"TfrmMain", caption);
    t.Add(main, L"TPanel", L"工具栏");
    const int body = t.Add(main, L"TPanel");
    const int pages = t.Add(body, L"TPageControl");
    t.Add(pages, L"TTabSheet", L"行情F2");
    const int sheet = t.Add(pages, L"TTabSheet", L"委托F3");
    const int inner = t.Add(sheet, L"TPageControl");
    t.Add(inner, L"TTabSheet", L"条件委托");
    const int tab = t.Add(inner, L"TTabSheet", withOrderTab ? L"普通委托" : L"快捷委托");
    ids.Goods = t.Add(tab, L"TComboBox");
    t.Add(tab, L"TBitBtn", L"确认");
    t.Add(tab, L"TBitBtn", L"重置");
    ids.Price = t.Add(tab, L"TEdit");
    ids.Lots = t.Add(tab, L"TEdit");
    ids.OpenClose = t.Add(tab, L"TComboBox");
    ids.Direction = t.Add(tab, L"TComboBox");
    return ids;
}

// A short order: tests that need a long one copy it and set Long.
const terminal::Order kShort{L"880012", L"rb2410", L"3500", L"5", false};

TEST(OrderFormFiller, FillsTheFormOfTheAccountsWindow) {
    TFakeTree t;
    t.Add(0, L"Notepad", L"记事本");
    const TTerminalIds ids = AddTerminal(t, L"期货交易终端 - 资金账号:880012");
    const terminal::Summary s = terminal::FillAll(t, kShort);
    EXPECT_EQ(s.Filled, 1);
    EXPECT_EQ(t.W(ids.Goods).Caption, L"rb2410");
    EXPECT_EQ(t.W(ids.Price).Caption, L"3500");
    EXPECT_EQ(t.W(ids.Lots).Caption, L"5");
    EXPECT_EQ(t.W(ids.OpenClose).Selected, 0);
    EXPECT_EQ(t.W(ids.Direction).Selected, 1); // short: the second item
}

TEST(OrderFormFiller, LongTakesTheFirstDirection) {
    TFakeTree t;
    const TTerminalIds ids = AddTerminal(t, L"880012");
    terminal::Order order = kShort;
    order.Long = true;
    EXPECT_EQ(terminal::FillAll(t, order).Filled, 1);
    EXPECT_EQ(t.W(ids.Direction).Selected, 0);
}

// A letter, digit or underscore next to the number makes it part of a longer word, so 8800123 and
// 880012_old do not match. Blanks, colons, brackets and Chinese characters do end the word.
TEST(OrderFormFiller, AccountIsMatchedAsAWholeWord) {
    const struct {
        const wchar_t* Caption;
        bool Match;
    } cases[] = {
        {L"资金账号:880012", true},    {L"880012", true},
        {L"终端[880012]已登录", true}, {L"账号 880012 - 交易", true},
        {L"资金账号:9880012", false},  {L"资金账号:8800123", false},
        {L"资金账号:880012a", false},  {L"880012_old", false},
        {L"账号 A880012", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(terminal::CaptionHasAccount(c.Caption, L"880012"), c.Match)
            << std::string(c.Caption, c.Caption + std::wcslen(c.Caption));
    // An empty account would otherwise be found in any caption, and every terminal would be
    // filled.
    EXPECT_FALSE(terminal::CaptionHasAccount(L"anything", L""));
    // Only the first 253 characters of a caption are read.
    EXPECT_FALSE(terminal::CaptionHasAccount(std::wstring(253, L' ') + L"880012", L"880012"));
}

TEST(OrderFormFiller, OnlyTheAccountsWindowsAreTouched) {
    TFakeTree t;
    // This account begins with the wanted one, so a plain substring search would fill the wrong
    // window.
    const TTerminalIds other = AddTerminal(t, L"资金账号:8800121");
    const TTerminalIds mine1 = AddTerminal(t, L"资金账号:880012");
    const TTerminalIds mine2 = AddTerminal(t, L"备用 880012");
    EXPECT_EQ(terminal::FillAll(t, kShort).Filled, 2);
    EXPECT_EQ(t.W(other.Price).Caption, L"");
    EXPECT_EQ(t.W(mine1.Price).Caption, L"3500");
    EXPECT_EQ(t.W(mine2.Price).Caption, L"3500");
}

TEST(OrderFormFiller, AnotherLayoutIsLeftAlone) {
    TFakeTree t;
    AddTerminal(t, L"资金账号:880012", false);
    const terminal::Summary s = terminal::FillAll(t, kShort);
    EXPECT_EQ(s.Filled, 0);
    // The window is counted as the account's but with another layout, which keeps it apart from
    // finding no terminal.
    EXPECT_EQ(s.LayoutDiffers, 1);
    EXPECT_EQ(t.Writes, 0);
}

TEST(OrderFormFiller, AFormWithoutEnoughControlsAfterConfirmIsLeftAlone) {
    TFakeTree t;
    const int main = t.Add(0, L"TfrmMain", L"880012");
    t.Add(main, L"TPanel");
    const int body = t.Add(main, L"TPanel");
    const int pages = t.Add(body, L"TPageControl");
    const int sheet = t.Add(pages, L"TTabSheet", L"委托F3");
    const int inner = t.Add(sheet, L"TPageControl");
    const int tab = t.Add(inner, L"TTabSheet", L"普通委托");
    t.Add(tab, L"TComboBox");
    t.Add(tab, L"TBitBtn", L"确认");
    t.Add(tab, L"TBitBtn", L"重置");
    // The full form has two edits and two boxes after the buttons; here there is a single edit.
    // The goods box does exist, so zero writes shows that the filler looks for all its controls
    // before it changes the first one.
    t.Add(tab, L"TEdit");
    const terminal::Summary s = terminal::FillAll(t, kShort);
    EXPECT_EQ(s.LayoutDiffers, 1);
    EXPECT_EQ(t.Writes, 0);
}

} // namespace
