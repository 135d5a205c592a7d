// Prepares arbitrary bytes as a lesson text. The first byte picks the user's
// spacing and the request's number-pad form and dictation flags; the rest is
// the text. Every sound mark must name a sound of the list, the marks must
// cover the text, and the number-pad form must leave no space.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tutor/lesson_record.h"
#include "tutor/lesson_snapshot.h"
#include "tutor/settings.h"
#include "tutor/special_keys.h"
#include "tutor/user_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t choice = data[0];
    const TSharedString text(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));

    CUserProfile profile;
    CSettings settings;
    settings.SetOneSpaceAfterSentence((choice & 1) != 0);
    CLessonSnapshot request;
    request.m_mode = (choice & 2) != 0 ? 1 : 0;
    request.m_flags[18] = (choice & 4) != 0 ? 1 : 0;
    request.m_flags[6] = (choice & 8) != 0 ? 1 : 0;

    CLessonRecord record;
    record.Prepare(request, text, profile, settings);
    if (request.m_flags[6] != 0) {
        if (record.m_dictFilenames.size() > 100)
            std::abort();  // two digits name at most 100 sounds
        if (record.m_strSpecialCont.Length() < record.GetContentLength())
            std::abort();  // the marks cover the text
        for (int pos = 0; pos < record.GetContentLength(); ++pos) {
            TSharedString name;
            if (record.IsDictationMark(pos) && !record.GetDictationFile(record.GetDictationIndex(pos), name))
                std::abort();  // a mark names a sound of the list
        }
    }
    const TSharedString numbers = CLessonRecord::MakeTenKeyForm(text);
    if (numbers.FindChar(' ') >= 0 || (text.Length() > 0 && numbers.IsEmpty()))
        std::abort();  // one number a line, and something to type
    return 0;
}
