/*
 * Builds keys by appending index, size and field suffixes, and moves blocks of 32-bit integers
 * through the store as little-endian bytes.
 */
#include "tutor/prefs_key.h"

#include <charconv>
#include <vector>

#include "tutor/prefs_store.h"

CPrefsKey& CPrefsKey::Index(int index)
{
    // Room for any int; to_chars writes no terminator, so the digits end at result.ptr.
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, index);
    m_text += '[';
    m_text.append(digits, result.ptr);
    m_text += ']';
    return *this;
}

CPrefsKey& CPrefsKey::Size()
{
    m_text += ".size()";
    return *this;
}

CPrefsKey& CPrefsKey::Field(const char* field)
{
    m_text += '.';
    m_text += field;
    return *this;
}

void CommitRecord(CPrefsStore& store, int user, bool flush)
{
    store.SetInt(kCommitKey, 0, user, flush);
}

void StoreInt32Block(CPrefsStore& store, const TSharedString& key, const int32_t* values, int count, int user)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * 4);
    for (int i = 0; i < count; ++i) {
        const uint32_t v = static_cast<uint32_t>(values[i]);
        for (int b = 0; b < 4; ++b) {
            // Byte b of value i holds bits 8b to 8b+7, so 0x01020304 is stored as 04 03 02 01.
            bytes[static_cast<size_t>(i) * 4 + static_cast<size_t>(b)] = static_cast<uint8_t>(v >> (8 * b));
        }
    }
    // Written with flush false, leaving the file write to a later flush.
    store.SetData(key, bytes.data(), static_cast<int>(bytes.size()), user, false);
}

int LoadInt32Block(const CPrefsStore& store, const TSharedString& key, int32_t* values, int count, int user)
{
    const int capacity = count * 4;
    // A null buffer asks only for the stored size.
    const int size = store.GetData(key, nullptr, 0, user);
    if (size < 0) {
        return -1;
    }
    if (size == 0 || size > capacity) {
        return 0;  // an empty value, an absent user, or a block too long to be ours
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // A nonzero result means the copy did not happen, so nothing is replaced.
    if (store.GetData(key, bytes.data(), size, user) != 0) {
        return 0;
    }
    // Bytes short of a whole group are ignored: 10 bytes for count 4 replace values[0] and
    // values[1] and return 2.
    const int whole = size / 4;
    for (int i = 0; i < whole; ++i) {
        const uint8_t* p = bytes.data() + static_cast<size_t>(i) * 4;
        values[i] = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
    }
    return whole;
}
