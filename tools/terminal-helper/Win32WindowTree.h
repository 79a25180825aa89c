#pragma once

// The desktop's real window tree for OrderFormFiller. Texts go through
// WM_GETTEXT / WM_SETTEXT with a time-out, so a hung terminal cannot hang
// the helper, and the system copies the strings across processes.
#include <string>
#include <vector>
#include <windows.h>

namespace terminal {

class Win32WindowTree {
public:
    std::vector<HWND> TopLevel() {
        std::vector<HWND> windows;
        EnumWindows(
            [](HWND hwnd, LPARAM param) -> BOOL {
                reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&windows));
        return windows;
    }
    HWND FirstChild(HWND h) { return GetWindow(h, GW_CHILD); }
    HWND Next(HWND h) { return GetWindow(h, GW_HWNDNEXT); }
    std::wstring ClassName(HWND h) {
        wchar_t buf[256] = {};
        const int n = GetClassNameW(h, buf, 256);
        return std::wstring(buf, n > 0 ? n : 0);
    }
    std::wstring Caption(HWND h) {
        wchar_t buf[254] = {};
        DWORD_PTR copied = 0;
        if (!SendMessageTimeoutW(h, WM_GETTEXT, 254, reinterpret_cast<LPARAM>(buf),
                                 SMTO_ABORTIFHUNG, 1000, &copied))
            return std::wstring();
        return std::wstring(buf, copied < 254 ? copied : 253);
    }
    void SetText(HWND h, const std::wstring& text) {
        SendMessageTimeoutW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                            SMTO_ABORTIFHUNG, 2000, nullptr);
    }
    void SelectItem(HWND h, int index) {
        SendMessageTimeoutW(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0, SMTO_ABORTIFHUNG, 2000,
                            nullptr);
    }
};

} // namespace terminal
