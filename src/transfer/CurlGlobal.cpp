#include "CurlGlobal.h"

#include <mutex>

void InitCurlOnce() {
    // Not thread-safe in every libcurl build: done once, by whichever
    // worker comes first.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
