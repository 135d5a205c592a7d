// TSharedString: the program's text type. One pointer to a reference-counted
// block; copies share the block and a writer takes a private copy first
// (copy-on-write). Texts are zero-ended single-byte strings (Windows-1252).
#pragma once

#include <cstdarg>
#include <cstdint>

class TSharedString {
public:
    // Search flags of FindChar, Find and Replace.
    enum : int { kIgnoreCase = 1, kReplaceAll = 2, kBackwards = 4 };

    TSharedString() = default;
    TSharedString(const char* text);                  // NOLINT: implicit, as C text converts everywhere
    TSharedString(const char* bytes, int count);
    TSharedString(const TSharedString& other);
    TSharedString(TSharedString&& other) noexcept;
    ~TSharedString();

    TSharedString& operator=(const TSharedString& other);
    TSharedString& operator=(TSharedString&& other) noexcept;
    TSharedString& operator=(const char* text);

    // Reading.
    int Length() const;
    const char* CStr() const;
    char CharAt(int index) const;
    int ToInt() const;
    float ToFloat() const;
    int Compare(const TSharedString& other) const;
    bool operator==(const TSharedString& other) const { return Compare(other) == 0; }
    bool operator!=(const TSharedString& other) const { return Compare(other) != 0; }
    bool operator<(const TSharedString& other) const { return Compare(other) < 0; }
    bool IsEmpty() const { return Length() == 0; }
    int Capacity() const;       // the block's capacity including the zero; 0 for a null block
    int RefCount() const;       // strings sharing the block; 0 for a null block

    // Searching.
    int FindChar(char c, int flags = 0, int start = 0) const;
    int Find(const TSharedString& needle, int flags = 0, int start = 0) const;
    int FindFirstOf(const TSharedString& set, int start = 0) const;
    int FindFirstNotOf(const TSharedString& set, int start = 0) const;

    // Building new strings.
    TSharedString Substring(int start, int count = -1) const;
    static TSharedString FormatV(const char* format, va_list args);
    static TSharedString Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Changing the string.
    void AssignFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Reserve(int size);
    TSharedString& operator+=(const TSharedString& other);
    TSharedString& operator+=(char c);
    void Append(const char* bytes, int count);
    int WriteAt(int position, const char* bytes, int count, bool terminate);
    void Erase(int index, int count = -1);
    TSharedString& Replace(const TSharedString& find, const TSharedString& replacement, int flags = 0,
                           int start = 0);
    void ToLower();

private:
    // A block is one allocation on the C heap: this header followed by the
    // text. Besides the text pointer, the reference count and the capacity it
    // caches the length and records the bytes of text storage allocated.
    struct Block {
        char* text;          // the zero-ended text, stored right after this header
        int32_t refCount;    // strings sharing the block
        int32_t capacity;    // capacity by the growth rules, including the zero
        int32_t length;      // bytes before the zero
        int32_t allocated;   // bytes of text storage allocated (at least capacity)

        static Block* Make(const char* bytes, int length, int capacity);
        static Block* Reallocate(Block* block, int allocated);
        static void Release(Block* block);
        static void Free(Block* block);
    };

    // The text of every null block: one shared constant.
    static constexpr char kEmptyText[1] = {};

    friend TSharedString operator+(const TSharedString& a, const TSharedString& b);
    friend TSharedString operator+(const TSharedString& a, char c);

    static TSharedString Adopt(Block* block);
    void MakePrivate();
    void AppendBytes(const char* bytes, int count);
    void ReplaceAt(int position, int findLength, const char* bytes, int count);

    Block* m_block = nullptr;
};

TSharedString operator+(const TSharedString& a, const TSharedString& b);
TSharedString operator+(const TSharedString& a, char c);

// The leading integer of a text as atoi reads it; out of range saturates.
int TextToIntSaturating(const char* text);

// The hot paths of reading and copying are inline.
inline TSharedString::TSharedString(const TSharedString& other) : m_block(other.m_block) {
    if (m_block) ++m_block->refCount;
}

inline TSharedString::TSharedString(TSharedString&& other) noexcept : m_block(other.m_block) {
    other.m_block = nullptr;
}

inline TSharedString::~TSharedString() {
    if (m_block && --m_block->refCount == 0) Block::Free(m_block);
}

inline int TSharedString::Length() const { return m_block ? m_block->length : 0; }

inline const char* TSharedString::CStr() const { return m_block ? m_block->text : kEmptyText; }

inline char TSharedString::CharAt(int index) const {
    return (m_block && index >= 0 && index < m_block->length) ? m_block->text[index] : '\0';
}
