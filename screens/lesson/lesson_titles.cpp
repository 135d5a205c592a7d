#include "screens/lesson/lesson_titles.h"

#include "tutor/app_state.h"
#include "tutor/document.h"
#include "tutor/user_profile.h"

namespace {

// What stands between the two languages of a title.
constexpr const char kLanguageSeparator[] = " \xB7 ";

}  // namespace

TSharedString TitleForLearner(const TSharedString& title, bool spanish)
{
    const int at = title.Find(kLanguageSeparator);
    if (at < 0)
        return title;
    const int rest = at + static_cast<int>(sizeof kLanguageSeparator) - 1;
    return spanish ? title.Substring(rest) : title.Substring(0, at);
}

TSharedString DescriptionForLearner(const TSharedString& title, const TSharedString& description, bool spanish)
{
    if (title.Find(kLanguageSeparator) < 0)
        return description;
    const int lineEnd = description.FindChar('\n');
    if (lineEnd < 0)
        return description;
    return spanish ? description.Substring(lineEnd + 1) : description.Substring(0, lineEnd);
}

bool LearnerIsSpanish()
{
    CAppState* app = CAppState::GetExisting();
    CTolvaDoc* doc = app != nullptr ? app->GetDocument() : nullptr;
    return doc != nullptr && doc->GetProfile().IsSpanish();
}
