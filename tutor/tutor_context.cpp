/*
 * Keeps the installed document in one file-level pointer, null until set; the base document's
 * defaults only log a mode switch, restore nothing and keep no statistics.
 */
#include "tutor/tutor_context.h"

#include "framework/log.h"

namespace {

CTutorDocument* g_document = nullptr;

}  // namespace

CTutorDocument* GetTutorDocument()
{
    return g_document;
}

void SetTutorDocument(CTutorDocument* document)
{
    g_document = document;
}

void CTutorDocument::SetModeKeepingPrevious(int mode)
{
    LogPrintf("CTutorDocument: this document cannot switch to mode %d for a while; the mode stays", mode);
}

void CTutorDocument::RestorePreviousMode()
{
}

CUserStats* CTutorDocument::GetStatistics()
{
    return nullptr;
}
