// TSimpleHttp: the high-score context's HTTP client. The program sends no
// request through it (scores are neither submitted nor fetched); it keeps the
// texts of a request and, were one ever under way, the request itself, which
// its worker shares.
#pragma once

#include <atomic>
#include <memory>

#include "framework/shared_string.h"

// A request under way; its worker stops at the abort flag.
struct THttpRequest {
    std::atomic<bool> abort{false};
};

class TSimpleHttp {
public:
    TSimpleHttp() = default;
    // Tells a pending request to stop and lets go of it (its worker keeps
    // what it still needs).
    virtual ~TSimpleHttp();
    TSimpleHttp(const TSimpleHttp&) = delete;
    TSimpleHttp& operator=(const TSimpleHttp&) = delete;

private:
    TSharedString m_host;
    TSharedString m_path;
    TSharedString m_body;
    TSharedString m_response;
    std::shared_ptr<THttpRequest> m_pending;  // none: the program issues no request
};
