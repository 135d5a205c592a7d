/*
 * Keeps the syllabus key order of a typing mode split into a known prefix and the keys still to
 * learn, with the prefix length mirrored in the user profile. Setup must run first: it reads the
 * order from the document's content set, splits it at the profile's count and finds the landmark
 * keys. AddKey and KnowUpTo then move the split through Split, which writes the new count back for
 * the document's current mode.
 */
#include "tutor/known_keys.h"

#include <algorithm>

#include "tutor/content_set.h"
#include "tutor/tutor_context.h"
#include "tutor/typing_mode.h"
#include "tutor/user_profile.h"

namespace {

bool IsCapital(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

int CKnownKeys::StartCount(int mode, int level)
{
    // Indexed by the mapped level: standard level 2 starts with 59 known keys, ten-key level 2
    // with 11.
    static constexpr int kStandard[3] = {0, 30, 59};
    static constexpr int kTenKey[3] = {0, 11, 11};
    const int index = level == 1 || level == 2 ? level : 0;
    return ModeIndex(mode) == 1 ? kTenKey[index] : kStandard[index];
}

void CKnownKeys::Setup(int mode, int level)
{
    CTutorDocument* document = GetTutorDocument();
    // The count is written before the split below, which reads it back; level 3 skips the write
    // and keeps the profile's count.
    if (document != nullptr && level != 3)
        document->GetProfile().SetKeysKnown(mode, StartCount(mode, level));

    m_mode = ModeIndex(mode);
    m_known = TSharedString();
    m_toLearn = TSharedString();
    m_order = document != nullptr ? document->GetContentSet().GetEntry(kKeyOrderSet, ModeIndex(mode)) : TSharedString();
    Split(document != nullptr ? document->GetProfile().GetKeysKnown(mode) : 0, mode, false);

    m_firstKey = m_order.CharAt(0);
    m_firstCapital = 0;
    m_firstDigit = 0;
    m_lastDigit = 0;
    const int length = m_order.Length();
    // One index runs through three scans in turn: the first capital, then the first digit after
    // it, then the end of that digit run. For an order ending "...A...123x" the first digit is '1'
    // and the last digit '3'.
    int i = 0;
    while (i < length && !IsCapital(m_order.CharAt(i)))
        ++i;
    if (i < length) {
        m_firstCapital = m_order.CharAt(i);
        while (i < length && !IsDigit(m_order.CharAt(i)))
            ++i;
        if (i < length) {
            m_firstDigit = m_order.CharAt(i);
            while (i < length && IsDigit(m_order.CharAt(i)))
                ++i;
            if (i < length)
                m_lastDigit = m_order.CharAt(i - 1);
        }
    }
    // With no capital or no digit, or with the digit run reaching the end of the order, the last
    // key of the order serves as the last digit.
    if (m_lastDigit == 0 && length > 0)
        m_lastDigit = m_order.CharAt(length - 1);
}

void CKnownKeys::SetupForCurrentMode()
{
    CTutorDocument* document = GetTutorDocument();
    if (document == nullptr) {
        Setup(kModeStandard, 0);
        return;
    }
    const int mode = document->GetMode();
    Setup(mode, document->GetProfile().GetLevel(mode));
}

void CKnownKeys::Split(int count, int mode, bool store)
{
    // With 59 keys in the order, a count of 70 knows all 59 and a negative count knows none.
    count = std::clamp(count, 0, m_order.Length());
    m_known = m_order.Substring(0, count);
    m_toLearn = m_order.Substring(count);
    CTutorDocument* document = GetTutorDocument();
    if (store && document != nullptr)
        document->GetProfile().SetKeysKnown(mode, count);
}

void CKnownKeys::AddKey(char c)
{
    const int position = c != 0 ? m_order.FindChar(c) : -1;
    // A null character, a key outside the order or a key already known leaves the split and the
    // last key added unchanged.
    if (position < 0 || m_known.FindChar(c) >= 0)
        return;
    m_lastAdded = c;
    CTutorDocument* document = GetTutorDocument();
    Split(position + 1, document != nullptr ? document->GetMode() : kModeStandard, true);
}

int CKnownKeys::KnowUpTo(char c)
{
    if (c == 0)
        c = m_lastAdded;
    const int position = c != 0 ? m_order.FindChar(c) : -1;
    if (position < 0)
        return -1;
    // A known c moves the split back: with ten keys known and c at position 3, four stay known and
    // 4 is returned.
    const int toLearn = m_toLearn.FindChar(c);
    if (toLearn >= 0)
        return toLearn;
    CTutorDocument* document = GetTutorDocument();
    Split(position + 1, document != nullptr ? document->GetMode() : kModeStandard, true);
    return position + 1;
}

bool CKnownKeys::IsFirstCapitalKnown() const
{
    return m_firstCapital != 0 && m_known.FindChar(m_firstCapital) >= 0;
}
