// libcurl is opened at the first transfer, not when the program starts:
// libcurl and what it links (Kerberos, LDAP, SSH, two TLS libraries, ...)
// cost some 20 ms of every start before the login dialog can appear. The
// functions the workers call are defined here and forward to the library
// opened on first use. Without libcurl a transfer fails like one that
// cannot connect: no handle, an error text that says why.
#include <cstdarg>
#include <curl/curl.h>
#include <dlfcn.h>
#include <mutex>

namespace {

struct TCurlLibrary {
    decltype(&curl_global_init) GlobalInit = nullptr;
    decltype(&curl_easy_init) EasyInit = nullptr;
    decltype(&curl_easy_cleanup) EasyCleanup = nullptr;
    decltype(&curl_easy_reset) EasyReset = nullptr;
    decltype(&curl_easy_setopt) EasySetopt = nullptr;
    decltype(&curl_easy_getinfo) EasyGetinfo = nullptr;
    decltype(&curl_easy_perform) EasyPerform = nullptr;
    decltype(&curl_easy_strerror) EasyStrerror = nullptr;
    decltype(&curl_slist_append) SlistAppend = nullptr;
    decltype(&curl_slist_free_all) SlistFreeAll = nullptr;
    decltype(&curl_multi_init) MultiInit = nullptr;
    decltype(&curl_multi_cleanup) MultiCleanup = nullptr;
    decltype(&curl_multi_add_handle) MultiAddHandle = nullptr;
    decltype(&curl_multi_remove_handle) MultiRemoveHandle = nullptr;
    decltype(&curl_multi_perform) MultiPerform = nullptr;
    decltype(&curl_multi_poll) MultiPoll = nullptr;
    decltype(&curl_multi_info_read) MultiInfoRead = nullptr;
    decltype(&curl_multi_wakeup) MultiWakeup = nullptr;
    bool Complete = false;
};

template <typename T> void Take(void* library, const char* name, T& function) {
    function = reinterpret_cast<T>(dlsym(library, name));
}

// Opened once, by whichever worker asks first; kept for the whole run.
const TCurlLibrary& Curl() {
    static TCurlLibrary curl;
    static std::once_flag once;
    std::call_once(once, [] {
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return;
        TCurlLibrary c;
        Take(library, "curl_global_init", c.GlobalInit);
        Take(library, "curl_easy_init", c.EasyInit);
        Take(library, "curl_easy_cleanup", c.EasyCleanup);
        Take(library, "curl_easy_reset", c.EasyReset);
        Take(library, "curl_easy_setopt", c.EasySetopt);
        Take(library, "curl_easy_getinfo", c.EasyGetinfo);
        Take(library, "curl_easy_perform", c.EasyPerform);
        Take(library, "curl_easy_strerror", c.EasyStrerror);
        Take(library, "curl_slist_append", c.SlistAppend);
        Take(library, "curl_slist_free_all", c.SlistFreeAll);
        Take(library, "curl_multi_init", c.MultiInit);
        Take(library, "curl_multi_cleanup", c.MultiCleanup);
        Take(library, "curl_multi_add_handle", c.MultiAddHandle);
        Take(library, "curl_multi_remove_handle", c.MultiRemoveHandle);
        Take(library, "curl_multi_perform", c.MultiPerform);
        Take(library, "curl_multi_poll", c.MultiPoll);
        Take(library, "curl_multi_info_read", c.MultiInfoRead);
        Take(library, "curl_multi_wakeup", c.MultiWakeup);
        c.Complete = c.GlobalInit && c.EasyInit && c.EasyCleanup && c.EasyReset && c.EasySetopt &&
                     c.EasyGetinfo && c.EasyPerform && c.EasyStrerror && c.SlistAppend &&
                     c.SlistFreeAll && c.MultiInit && c.MultiCleanup && c.MultiAddHandle &&
                     c.MultiRemoveHandle && c.MultiPerform && c.MultiPoll && c.MultiInfoRead &&
                     c.MultiWakeup;
        // All or nothing: a library without one of them is not used at all.
        if (c.Complete)
            curl = c;
    });
    return curl;
}

} // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
    return Curl().Complete ? Curl().GlobalInit(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init(void) {
    return Curl().Complete ? Curl().EasyInit() : nullptr;
}

// Handles exist only when the library does.
void curl_easy_cleanup(CURL* curl) {
    if (curl)
        Curl().EasyCleanup(curl);
}

void curl_easy_reset(CURL* curl) {
    if (curl)
        Curl().EasyReset(curl);
}

// The value's type follows from the option's number range, as libcurl reads
// it: a long, an object or function pointer, or a curl_off_t.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    if (!curl)
        return CURLE_BAD_FUNCTION_ARGUMENT;
    va_list args;
    va_start(args, option);
    CURLcode rc;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        rc = Curl().EasySetopt(curl, option, va_arg(args, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        rc = Curl().EasySetopt(curl, option, va_arg(args, void*));
    } else if (option < CURLOPTTYPE_OFF_T) {
        using TAnyFunction = void (*)();
        rc = Curl().EasySetopt(curl, option, va_arg(args, TAnyFunction));
    } else if (option < CURLOPTTYPE_BLOB) {
        rc = Curl().EasySetopt(curl, option, va_arg(args, curl_off_t));
    } else {
        rc = Curl().EasySetopt(curl, option, va_arg(args, void*));
    }
    va_end(args);
    return rc;
}

// Every piece of information is written through a pointer.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
    if (!curl)
        return CURLE_BAD_FUNCTION_ARGUMENT;
    va_list args;
    va_start(args, info);
    void* place = va_arg(args, void*);
    va_end(args);
    return Curl().EasyGetinfo(curl, info, place);
}

CURLcode curl_easy_perform(CURL* curl) {
    return curl ? Curl().EasyPerform(curl) : CURLE_FAILED_INIT;
}

const char* curl_easy_strerror(CURLcode code) {
    return Curl().Complete ? Curl().EasyStrerror(code) : "libcurl (libcurl.so.4) is not installed";
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
    return Curl().Complete ? Curl().SlistAppend(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
    if (list)
        Curl().SlistFreeAll(list);
}

CURLM* curl_multi_init(void) {
    return Curl().Complete ? Curl().MultiInit() : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
    return multi ? Curl().MultiCleanup(multi) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* curl) {
    return multi && curl ? Curl().MultiAddHandle(multi, curl) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* curl) {
    return multi && curl ? Curl().MultiRemoveHandle(multi, curl) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
    return multi ? Curl().MultiPerform(multi, running) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd extra[], unsigned int count, int timeoutMs,
                          int* ready) {
    return multi ? Curl().MultiPoll(multi, extra, count, timeoutMs, ready) : CURLM_BAD_HANDLE;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* left) {
    return multi ? Curl().MultiInfoRead(multi, left) : nullptr;
}

CURLMcode curl_multi_wakeup(CURLM* multi) {
    return multi ? Curl().MultiWakeup(multi) : CURLM_BAD_HANDLE;
}

} // extern "C"
