#include "tutor/certificate_dialog.h"

#include "framework/log.h"
#include "framework/platform.h"
#include "framework/string_table.h"
#include "tutor/lua_text.h"
#include "tutor/ui_hooks.h"

void GenerateCertificate(bool completion, bool first, int accuracy, int speed)
{
    const char* label = first ? "selectcertificate_body_first" : "selectcertificate_body_map";
    TSharedString body = TStringTable::kMissing;
    TPlatform* platform = TPlatform::Get();
    if (TStringTable* strings = platform != nullptr ? platform->GetStringTable() : nullptr) {
        body = strings->GetString(label);
    } else {
        LogPrintf("GenerateCertificate: no string table for '%s'", label);
    }
    // The body is string-table text: any quote, backslash or line end in it
    // is escaped so that it stays inside its literal.
    const TSharedString command = TSharedString::Format(
        "DisplayDialog { 'scripts/selectcertificate.lua', \n\t\taccuracy=%d, AWPM=%d, body='%s', iscompletion = '%s'};",
        accuracy, speed, EscapeLuaString(body).CStr(), completion ? "true" : "false");
    GetUiHooks()->QueueLuaCommand(command);
}
