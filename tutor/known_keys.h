// CKnownKeys: the order in which the syllabus teaches the keys of the typing
// mode (entry <mode> of content set 9006) split into the keys the user knows,
// a prefix of the order, and the keys still to learn. The number of known
// keys lives in the user's profile (per mode); the document owns one
// instance, which the text generators, the lesson preparation, the coach and
// the progress record read and extend.
#pragma once

#include "framework/shared_string.h"

class CKnownKeys {
public:
    // The set whose entries 0 and 1 are the key orders of the two modes.
    static constexpr int kKeyOrderSet = 9006;

    CKnownKeys() = default;
    virtual ~CKnownKeys() = default;

    // The number of known keys at the start of a level: standard keyboard 0,
    // 30 and 59 for levels 0, 1 and 2; ten-key 0, 11 and 11. Any other level
    // counts as level 0.
    static int StartCount(int mode, int level);

    // Unless level is 3 (keep the count), the profile's count of the mode
    // becomes the level's start count. Then the order is read again and split
    // at that count, and the first key, first capital, first digit and last
    // digit are found in it.
    void Setup(int mode, int level);
    // Setup for the document's mode at the profile's level in it.
    void SetupForCurrentMode();
    // A key in the order and not yet known becomes known with every key
    // before it (the profile's count of the document's mode follows), and
    // becomes the last key added. Other keys change nothing.
    void AddKey(char c);
    // c = 0 stands for the last key added. -1 when c is not in the order;
    // c's position among the keys to learn when it is still to learn (nothing
    // changes); otherwise the known keys become the order up to and including
    // c and the result is their number.
    int KnowUpTo(char c);

    // The mode whose order the keys were set up from (standard until Setup).
    int GetMode() const { return m_mode; }
    TSharedString GetKnown() const { return m_known; }
    TSharedString GetUnknown() const { return m_toLearn; }
    TSharedString GetOrder() const { return m_order; }
    // Whether the first capital letter of the order is known.
    bool IsFirstCapitalKnown() const;

    char GetFirstKey() const { return m_firstKey; }
    char GetFirstCapital() const { return m_firstCapital; }
    char GetFirstDigit() const { return m_firstDigit; }
    char GetLastDigit() const { return m_lastDigit; }
    char GetLastAdded() const { return m_lastAdded; }

private:
    // Known = the first `count` keys of the order (cut to its length), to
    // learn = the rest; the profile's count of the mode follows when store.
    void Split(int count, int mode, bool store);

    TSharedString m_known;
    TSharedString m_toLearn;
    TSharedString m_order;
    int m_mode = 0;
    char m_firstKey = 0;
    char m_firstCapital = 0;
    char m_firstDigit = 0;
    char m_lastDigit = 0;
    char m_lastAdded = 0;
};
