#include "screens/lesson/lesson_titles.h"

#include "tutor/app_state.h"
#include "tutor/document.h"
#include "tutor/user_profile.h"

namespace {

// What stands between the two languages of a title.
constexpr const char kLanguageSeparator[] = " \xB7 ";

// Whether the text is the number of an item of the course: digits, after
// an "R" for a review ("1", "R2").
bool IsItemNumber(const char* text)
{
    if (*text == 'R')
        ++text;
    if (*text == '\0')
        return false;
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9')
            return false;
    }
    return true;
}

}  // namespace

TSharedString TitleForLearner(const TSharedString& title, bool spanish)
{
    const int at = title.Find(kLanguageSeparator);
    if (at < 0)
        return title;
    const int rest = at + static_cast<int>(sizeof kLanguageSeparator) - 1;
    // A lesson of the course is named by its keys and its number there,
    // "f d s a \xB7 2", in both languages: the number tells the lessons of a
    // key apart.
    if (IsItemNumber(title.CStr() + rest))
        return title;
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
