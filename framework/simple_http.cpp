/*
 * Sets a pending request's abort flag, then drops this client's share.
 */
#include "framework/simple_http.h"

TSimpleHttp::~TSimpleHttp()
{
    if (m_pending) {
        m_pending->abort = true;
        m_pending.reset();
    }
}
