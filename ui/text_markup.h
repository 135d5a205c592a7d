// The mark-up of the text engine: how a text is read character by character
// and tag by tag.
//
// Outside tags the text is UTF-8. A well-formed UTF-8 sequence is one
// character; any other byte is one character read as Windows-1252, so stray
// single-byte text still shows its accents, curly quotes and euro sign. A
// backslash makes the next character ordinary (no tag, no line end) and is not
// shown itself; a backslash at the very end shows nothing.
//
// A tag runs from "<" to the next ">" (a "<" without a ">" after it is an
// ordinary character). Its text is normalised before it is read: at most 128
// characters are taken (the rest of a longer tag is read as text), spaces
// outside quotes are dropped, and everything is lower-cased except from an "="
// up to the next space, so that attribute values keep their case. A tag is
// recognised by the first name of the table (in table order) that its text
// begins with, so "<img>" is an italic tag and "<br>" a line break.
#pragma once

#include <cstddef>
#include <string_view>

#include "framework/math_types.h"
#include "framework/shared_string.h"

// The tags, in the order in which names are tried.
enum class TMarkupTagKind {
    kBreak,         // br (pad): ends the line, pad added to its height
    kEndParagraph,  // /p: ends the line
    kLink,          // a (id, color)
    kEndLink,       // /a
    kBold,          // b
    kEndBold,       // /b
    kItalic,        // i
    kEndItalic,     // /i
    kUnderline,     // u
    kEndUnderline,  // /u
    kCursor,        // cursor: a cursor mark after the run it ends
    kCenter,        // center, left, right: push an alignment, end the line
    kLeft,
    kRight,
    kEndCenter,  // /center, /left, /right: pop the alignment, end the line
    kEndLeft,
    kEndRight,
    kFont,        // font (size, color, face): push a font record
    kEndFont,     // /font
    kOutline,     // outline (color, size)
    kEndOutline,  // /outline
    kTab,         // tab (pos): the pen moves to pos pixels
    kOther,       // consumed without effect
};

// A normalised tag (ParseTag).
struct TMarkupTag {
    static constexpr size_t kMaxLength = 128;

    char text[kMaxLength + 1] = {};
    size_t length = 0;

    std::string_view View() const { return std::string_view(text, length); }
};

// When text[pos] opens a tag (a "<" with a ">" somewhere after it): fills
// `tag` with the normalised tag text and `next` with the position after what
// the tag took, and returns true. The tag text is what lies between "<" and
// ">", cut after 128 characters; a cut tag ends there and the rest is text.
bool ReadMarkupTag(std::string_view text, size_t pos, TMarkupTag& tag, size_t& next);

// ReadMarkupTag over one text, remembering where the next ">" lies, so that a
// text full of "<" is still read in linear time.
class TMarkupReader {
public:
    explicit TMarkupReader(std::string_view text) : m_text(text) { }
    bool ReadTag(size_t pos, TMarkupTag& tag, size_t& next);

private:
    std::string_view m_text;
    bool m_searched = false;
    size_t m_searchedFrom = 0;
    size_t m_close = 0;  // the first ">" at or after m_searchedFrom, or npos
};

// Normalises the text between "<" and ">" (at most 128 characters are read).
void ParseTag(std::string_view raw, TMarkupTag& tag);

// The first name of the tag table that the tag text begins with.
TMarkupTagKind RecognizeTag(std::string_view tag);

// The value of an attribute of a normalised tag. The name counts only
// outside quoted values and directly before "="; the value must be quoted
// and ends at the next quote of the same kind. Unquoted, unterminated or
// absent values give false.
bool GetTagAttribute(std::string_view tag, std::string_view name, std::string_view& value);

// An attribute read as an integer (atoi, saturating), or `defaultValue`.
int GetTagInt(std::string_view tag, std::string_view name, int defaultValue);

// A colour attribute value: hexadecimal with an optional leading "#". The
// lowest three bytes of the number are red, green and blue, alpha is opaque;
// with `allowAlpha` (the font tag) exactly eight digits are red, green, blue
// and alpha. Digits stop at the first other character.
TColorF ParseMarkupColor(std::string_view value, bool allowAlpha);

// Reads one character of the text at `pos` and moves `pos` past it (the
// backslash rule included); `pos` must be below the text's length. Returns
// false when nothing is shown (a backslash at the very end). `escaped` tells
// that the character followed a backslash.
bool DecodeUtf8(std::string_view text, size_t& pos, char32_t& code, bool& escaped);

// Single-byte text (Windows-1252: typed text, user names, lesson texts) as
// mark-up that shows it as it is: a backslash and "<" get a backslash, bytes 128 to
// 255 become the UTF-8 of their Windows-1252 characters. Newlines stay line
// ends. Escaping is character by character, so the escaped pieces of a text
// join into the escaped whole.
TSharedString EscapeMarkup(std::string_view text);
