// lumora-terminal-helper: fills the order form of the trading terminal
// windows whose caption holds the account, and never confirms the order.
//
//   lumora-terminal-helper --account A --goods G --price P --lots N --long|--short
//
// Prints one "filled" line per filled window. Exit codes: 0 at least one form
// filled, 2 no window of the account, 3 the account's window has no known
// order form, 4 bad arguments.
#include "OrderFormFiller.h"
#include "Win32WindowTree.h"

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#include <cstdio>

namespace {

bool ParseArguments(int argc, wchar_t** argv, terminal::Order& order) {
    bool direction = false;
    bool account = false;
    for (int i = 1; i < argc; ++i) {
        const std::wstring a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == L"--long" || a == L"--short") {
            order.Long = a == L"--long";
            direction = true;
        } else if (a == L"--account" && hasValue) {
            order.Account = argv[++i];
            account = true;
        } else if (a == L"--goods" && hasValue) {
            order.Goods = argv[++i];
        } else if (a == L"--price" && hasValue) {
            order.Price = argv[++i];
        } else if (a == L"--lots" && hasValue) {
            order.Lots = argv[++i];
        } else {
            return false;
        }
    }
    return account && direction;
}

} // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    terminal::Order order;
    if (!argv || !ParseArguments(argc, argv, order)) {
        std::fprintf(stderr, "usage: lumora-terminal-helper --account A --goods G --price P "
                             "--lots N --long|--short\n");
        return 4;
    }
    LocalFree(argv);
    terminal::Summary summary;
    try {
        terminal::Win32WindowTree tree;
        summary = terminal::FillAll(tree, order);
    } catch (...) {
        // A window that goes away halfway is no reason to stop.
    }
    for (int i = 0; i < summary.Filled; ++i)
        std::printf("filled\n");
    std::fflush(stdout);
    if (summary.Filled > 0)
        return 0;
    return summary.LayoutDiffers > 0 ? 3 : 2;
}
