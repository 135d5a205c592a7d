#include "tutor/tutor_context.h"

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
