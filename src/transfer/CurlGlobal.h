#pragma once

#include <curl/curl.h>

// libcurl's global set-up, done once before the first handle of the process.
void InitCurlOnce();

struct TCurlEasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
