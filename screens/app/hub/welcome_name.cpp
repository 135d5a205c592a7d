/*
 * Fills in or hides the greeting of a hub-style window from the app preferences. SetWelcomeName
 * chooses between hiding the "welcome" and "changeplayer" children and writing the welcome text,
 * and WelcomeNameArgument prepares the player's name for substitution into the string-table text.
 */
#include "screens/app/hub/welcome_name.h"

#include <string_view>

#include "framework/platform.h"
#include "framework/string_table.h"
#include "tutor/app_prefs.h"
#include "ui/text.h"
#include "ui/text_markup.h"
#include "ui/window.h"

namespace {

void Hide(TWindow& window, const char* name)
{
    // Clears only the visible flag; a missing child is skipped.
    if (TWindow* found = window.FindChild(name, -1))
        found->SetFlags(found->GetFlags() & ~kWindowVisible);
}

}  // namespace

TSharedString WelcomeNameArgument(const TSharedString& name)
{
    // After escaping, a leading "%" gains a backslash: "%ana" becomes "\%ana".
    TSharedString escaped = EscapeMarkup(std::string_view(name.CStr(), static_cast<size_t>(name.Length())));
    if (!escaped.IsEmpty() && escaped.CharAt(0) == '%')
        escaped = TSharedString("\\") + escaped;
    return escaped;
}

void SetWelcomeName(TWindow& window)
{
    CAppPrefs* prefs = CAppPrefs::GetExisting();
    // Preferences that do not exist yet count as no players.
    if (prefs == nullptr || prefs->GetNumUsers() == 0) {
        Hide(window, "welcome");
        Hide(window, "changeplayer");
        return;
    }
    TWindow* found = window.FindChild("welcome", -1);
    if (found == nullptr || !found->IsKindOf(TText::GetClassId()))
        return;
    TPlatform* platform = TPlatform::Get();
    TStringTable* table = platform != nullptr ? platform->GetStringTable() : nullptr;
    if (table == nullptr)
        return;
    // Nobody current (or a record without its name): no one to welcome.
    const TSharedString name = prefs->GetCurrentUserIndex() >= 0 ? prefs->GetCurrentUserName() : TSharedString();
    if (name.IsEmpty()) {
        Hide(window, "welcome");
        return;
    }
    // Set visible again, since an earlier call may have hidden it.
    found->SetFlags(found->GetFlags() | kWindowVisible);
    static_cast<TText*>(found)->SetText(table->GetString("welcome", WelcomeNameArgument(name)));
}
