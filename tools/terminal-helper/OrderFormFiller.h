#pragma once

// Finds a trading terminal's order form and fills it. Written against a
// small window-tree interface so that the same steps run on the Win32 window
// tree in the helper and on a fake tree in the tests.
//
// Tree requirements (H is a window handle, a default H{} is "none"):
//   std::vector<H> TopLevel()
//   H FirstChild(H)          H Next(H)           (sibling order)
//   std::wstring ClassName(H), Caption(H)
//   void SetText(H, const std::wstring&)
//   void SelectItem(H, int index)

#include <string>
#include <vector>

namespace terminal {

struct Order {
    std::wstring Account;
    std::wstring Goods; // goods code + contract
    std::wstring Price;
    std::wstring Lots;
    bool Long = true;
};

enum class WindowResult { NotAccount, Filled, LayoutDiffers };

// Captions are read up to this many characters.
inline constexpr std::size_t kMaxCaption = 253;

inline bool IsWordChar(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
           c == L'_';
}

// The account as a whole word of the caption: "123" is found in "账号:123 -"
// but not in "账号:91234". An empty account matches nothing.
inline bool CaptionHasAccount(const std::wstring& caption, const std::wstring& account) {
    if (account.empty())
        return false;
    const std::wstring text = caption.substr(0, kMaxCaption);
    for (std::size_t at = text.find(account); at != std::wstring::npos;
         at = text.find(account, at + 1)) {
        const bool startsWord = at == 0 || !IsWordChar(text[at - 1]);
        const std::size_t end = at + account.size();
        const bool endsWord = end == text.size() || !IsWordChar(text[end]);
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

template <class Tree, class H>
H FindChild(Tree& tree, H parent, const wchar_t* className, const wchar_t* caption = nullptr) {
    if (parent == H{})
        return H{};
    for (H child = tree.FirstChild(parent); child != H{}; child = tree.Next(child))
        if (tree.ClassName(child) == className && (!caption || tree.Caption(child) == caption))
            return child;
    return H{};
}

// The order form of one terminal window: the "普通委托" tab of the "委托F3"
// tab, reached through the window's first panel's next sibling.
template <class Tree, class H> H FindOrderTab(Tree& tree, H window) {
    const H panel = FindChild(tree, window, L"TPanel");
    const H body = panel == H{} ? H{} : tree.Next(panel);
    const H pages = FindChild(tree, body, L"TPageControl");
    const H orderSheet = FindChild(tree, pages, L"TTabSheet", L"委托F3");
    const H orderPages = FindChild(tree, orderSheet, L"TPageControl");
    return FindChild(tree, orderPages, L"TTabSheet", L"普通委托");
}

template <class Tree, class H> WindowResult FillWindow(Tree& tree, H window, const Order& order) {
    if (!CaptionHasAccount(tree.Caption(window), order.Account))
        return WindowResult::NotAccount;
    const H tab = FindOrderTab(tree, window);
    const H goods = FindChild(tree, tab, L"TComboBox");
    const H confirm = FindChild(tree, tab, L"TBitBtn", L"确认");
    // The controls after "确认" in sibling order: one skipped, then price,
    // lots, the open/close choice and the buy/sell choice.
    H price = confirm == H{} ? H{} : tree.Next(confirm);
    price = price == H{} ? H{} : tree.Next(price);
    const H lots = price == H{} ? H{} : tree.Next(price);
    const H openClose = lots == H{} ? H{} : tree.Next(lots);
    const H direction = openClose == H{} ? H{} : tree.Next(openClose);
    if (goods == H{} || direction == H{})
        return WindowResult::LayoutDiffers;
    tree.SetText(goods, order.Goods);
    tree.SetText(price, order.Price);
    tree.SetText(lots, order.Lots);
    tree.SelectItem(openClose, 0);
    tree.SelectItem(direction, order.Long ? 0 : 1);
    return WindowResult::Filled;
}

struct Summary {
    int Filled = 0;
    int LayoutDiffers = 0;
};

// Every top-level window of the account; errors of one window do not stop
// the others.
template <class Tree> Summary FillAll(Tree& tree, const Order& order) {
    Summary s;
    for (auto window : tree.TopLevel()) {
        switch (FillWindow(tree, window, order)) {
        case WindowResult::Filled:
            ++s.Filled;
            break;
        case WindowResult::LayoutDiffers:
            ++s.LayoutDiffers;
            break;
        case WindowResult::NotAccount:
            break;
        }
    }
    return s;
}

} // namespace terminal
