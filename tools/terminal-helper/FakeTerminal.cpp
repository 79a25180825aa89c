// A stand-in for a trading terminal, for the helper's tests: a window with
// the terminal's classes, captions and sibling order, which writes what its
// order form holds to a file whenever that changes.
//
//   lumora-fake-terminal --caption TEXT --out FILE [--ready FILE]
// windows.h first: shellapi.h needs its declarations.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#include <string>

namespace {

// Builds a tree of plain windows and reports the contents of five of them to a file. main reads
// the arguments, registers the classes, creates the tree and then pumps messages; a timer on the
// main window makes MainProc call WriteState. Everything runs on one thread, so the globals need
// no lock, but gOut and the five handles must be set before the first WriteState.
std::wstring gOut;
std::string gLast;
HWND gGoods, gPrice, gLots, gOpenClose, gDirection;

LRESULT CALLBACK ControlProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == CB_SETCURSEL) {
        // The index is stored plus one because a new window's user data is 0: Selected turns 0
        // into -1 for no choice, and a stored 2 into index 1.
        SetWindowLongPtrW(h, GWLP_USERDATA, static_cast<LONG_PTR>(w) + 1);
        return static_cast<LRESULT>(w);
    }
    if (msg == WM_TIMER) {
        return 0;
    }
    // DefWindowProcW keeps the window text, so WM_SETTEXT and WM_GETTEXT work here without a real
    // edit or combo box.
    return DefWindowProcW(h, msg, w, l);
}

std::string Utf8(const std::wstring& s) {
    if (s.empty())
        return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, s.c_str(), static_cast<int>(s.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.c_str(), static_cast<int>(s.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

std::wstring Text(HWND h) {
    // The size includes the terminating null, so text beyond 255 characters is cut.
    wchar_t buf[256] = {};
    const int n = static_cast<int>(SendMessageW(h, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(buf)));
    return std::wstring(buf, n > 0 ? n : 0);
}

int Selected(HWND h) {
    return static_cast<int>(GetWindowLongPtrW(h, GWLP_USERDATA)) - 1;
}

void WriteState() {
    const std::string state = "goods=" + Utf8(Text(gGoods)) + "\nprice=" + Utf8(Text(gPrice)) +
                              "\nlots=" + Utf8(Text(gLots)) +
                              "\nopenclose=" + std::to_string(Selected(gOpenClose)) +
                              "\ndirection=" + std::to_string(Selected(gDirection)) + "\n";
    if (state == gLast)
        return;
    // Writing under a second name keeps a half-written state from appearing under gOut. The handle
    // must be closed before the move, as it was opened without sharing.
    const std::wstring temp = gOut + L".tmp";
    HANDLE f = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(f, state.data(), static_cast<DWORD>(state.size()), &written, nullptr);
    CloseHandle(f);
    // gLast changes only after a successful move, so a failed attempt is repeated at the next
    // tick.
    if (MoveFileExW(temp.c_str(), gOut.c_str(), MOVEFILE_REPLACE_EXISTING))
        gLast = state;
}

LRESULT CALLBACK MainProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_TIMER) {
        WriteState();
        return 0;
    }
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(h, msg, w, l);
}

void Register(const wchar_t* name, WNDPROC proc) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = name;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClassW(&wc);
}

// New children go behind their existing siblings, so the order of the calls in main is the order
// that GW_HWNDNEXT walks.
HWND Child(const wchar_t* cls, const wchar_t* caption, HWND parent, int y) {
    return CreateWindowExW(0, cls, caption, WS_CHILD | WS_VISIBLE, 10, y, 200, 20, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

} // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::wstring caption, ready;
    // Arguments are taken in pairs. In "--caption X --out" the last name has no value and is
    // ignored, so gOut stays empty and the exit code is 4.
    for (int i = 1; argv && i + 1 < argc; i += 2) {
        const std::wstring a = argv[i];
        if (a == L"--caption")
            caption = argv[i + 1];
        else if (a == L"--out")
            gOut = argv[i + 1];
        else if (a == L"--ready")
            ready = argv[i + 1];
    }
    if (gOut.empty())
        return 4;
    Register(L"TfrmFakeTerminal", MainProc);
    for (const wchar_t* cls :
         {L"TPanel", L"TPageControl", L"TTabSheet", L"TComboBox", L"TBitBtn", L"TEdit"})
        Register(cls, ControlProc);
    HWND main = CreateWindowExW(0, L"TfrmFakeTerminal", caption.c_str(), WS_OVERLAPPEDWINDOW, 0, 0,
                                400, 400, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // FindOrderTab takes the first TPanel and steps to its next sibling, so this panel must come
    // directly before body.
    Child(L"TPanel", L"工具栏", main, 0);
    HWND body = Child(L"TPanel", L"", main, 30);
    HWND pages = Child(L"TPageControl", L"", body, 0);
    Child(L"TTabSheet", L"行情F2", pages, 0);
    HWND orderSheet = Child(L"TTabSheet", L"委托F3", pages, 0);
    HWND orderPages = Child(L"TPageControl", L"", orderSheet, 0);
    Child(L"TTabSheet", L"条件委托", orderPages, 0);
    HWND tab = Child(L"TTabSheet", L"普通委托", orderPages, 0);
    gGoods = Child(L"TComboBox", L"", tab, 0);
    Child(L"TBitBtn", L"确认", tab, 30);
    // FillWindow skips this one sibling after "确认" and takes the next four as price, lots,
    // open/close and direction.
    Child(L"TBitBtn", L"重置", tab, 60);
    gPrice = Child(L"TEdit", L"", tab, 90);
    gLots = Child(L"TEdit", L"", tab, 120);
    gOpenClose = Child(L"TComboBox", L"", tab, 150);
    gDirection = Child(L"TComboBox", L"", tab, 180);
    SetTimer(main, 1, 50, nullptr);
    // Comes before the ready file, so a waiting test can expect the initial state, with both
    // choices at -1.
    WriteState();
    if (!ready.empty()) {
        HANDLE f = CreateFileW(ready.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f != INVALID_HANDLE_VALUE)
            CloseHandle(f);
    }
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return 0;
}
