// TXmlNode: the tree that every XML file of the program is read into, by a
// small tolerant reader. The reader splits the input into tokens and builds
// elements, attributes and text from them; it never reports an error, and
// whatever it could read is in the tree. Files may also be packed: "ZXML", the
// compressed and the plain length (32-bit little-endian each), a zlib stream.
//
// Reading rules: white space separates tokens; "<", ">" and "=" are tokens of
// their own; a double quote starts a token that runs to the next double quote
// (markup characters included, and such a token is never markup); single
// quotes are ordinary characters. Text tokens are joined with single blanks. A
// closing tag closes whatever element is open, whatever its name. "?xml",
// "!DOCTYPE" and comments ("!--...") become childless nodes of those names.
//
// Text is single bytes (Windows-1252): every byte, 0x80 and above included, is
// one character of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/shared_string.h"

// Nesting deeper than this is not followed: an element opened at this depth
// gets no content of its own, and what follows is read into its parent. Keeps
// hostile documents from exhausting the stack (here and in every walk of the
// tree afterwards).
constexpr int kXmlMaxDepth = 256;

// The most text a packed file may inflate to, whatever its header says.
constexpr size_t kXmlMaxUnpackedSize = 64u * 1024u * 1024u;

struct XmlAttribute {
    TSharedString name;
    TSharedString value;
    bool quoted = false;  // written in double quotes
};

// A source of bytes for the parser. Get returns 0-255, or -1 at the end.
class TGetChar {
public:
    virtual ~TGetChar() = default;
    // Gives the last byte back; returns it, or -1 when nothing can be given back.
    virtual int Unget(int byte) = 0;
    virtual int Get() = 0;
    virtual void Rewind() = 0;
};

class XmlMemoryReader;  // the reader of the parser (xml_node.cpp)
struct XmlToken;

// Bytes in memory (not owned).
class TGetCharString final : public TGetChar {
public:
    TGetCharString(const char* bytes, size_t length) : m_bytes(bytes), m_length(length) {}
    int Unget(int byte) override;
    int Get() override
    {
        return m_position < m_length ? static_cast<unsigned char>(m_bytes[m_position++]) : -1;
    }
    void Rewind() override { m_position = 0; }

private:
    // The tokeniser reads such a source in place.
    friend bool XmlNextToken(TGetChar& source, XmlToken& token);

    const char* m_bytes;
    size_t m_position = 0;
    size_t m_length;
};

// One token of the input.
struct XmlToken {
    std::string text;
    bool literal = false;  // quoted, or its first character came from an entity: never markup
    bool quoted = false;   // written in double quotes
};

// Reads the next token; false at the end of the input (the token is then empty).
bool XmlNextToken(TGetChar& source, XmlToken& token);

// Replaces "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" and decimal character
// references "&#N;" (one byte, N modulo 256) in place. An "&" that starts none
// of these stays. A reference to byte 0 ends the text there. Returns whether
// the first character of the result came from an entity.
bool XmlDecodeEntities(std::string& text);

// The text with "&", "<", ">", the double quote and the apostrophe written as
// entities, and every byte below 32 or from 128 up as "&#N;".
TSharedString XmlEscape(const TSharedString& text);
void XmlEscapeAppend(std::string& out, const char* bytes, size_t length);

// Whether the bytes begin with the packed-form magic "ZXML".
bool XmlIsPacked(const void* data, size_t size);

// Inflates a packed file into `text`. The compressed length is bounded by the
// bytes present and the plain length by kXmlMaxUnpackedSize; the text is what
// inflation actually produced (possibly less than the header says, possibly
// nothing). False when the bytes are no packed file at all.
bool XmlUnpack(const void* data, size_t size, std::string& text);

class TXmlNode {
public:
    TXmlNode() = default;
    explicit TXmlNode(const TSharedString& name) : m_name(name) {}
    virtual ~TXmlNode();

    TXmlNode(const TXmlNode&) = delete;
    TXmlNode& operator=(const TXmlNode&) = delete;

    // Building (the parser builds the tree only through these four).
    virtual TXmlNode* AddChild(const TSharedString& name);
    virtual void OnEndTag(const TSharedString& tag);
    // Appends a text token, with one blank before it when the text is not empty.
    virtual void AddText(const char* token, int length);
    // Appends an attribute, even when one of that name exists.
    virtual void AddAttribute(const TSharedString& name, const TSharedString& value, bool quoted);

    // Parsing: the document's top-level elements become children of this node.
    // A file is read whole, in text mode (carriage returns dropped), or in
    // binary mode when it begins with "ZXML". A file that does not open adds
    // nothing.
    void ParseFile(const TSharedString& name);
    void ParseString(const char* text);                   // zero-ended
    void ParseString(const char* bytes, size_t length);   // plain or packed

    // Reading.
    const TSharedString& GetName() const { return m_name; }
    TSharedString GetText() const { return m_text; }
    TXmlNode* FindChild(const TSharedString& name) const;
    void ResetChildIterator() { m_childPosition = 0; }
    bool NextChild(TSharedString& name, TXmlNode*& node);
    int GetChildCount() const { return static_cast<int>(m_children.size()); }

    // The value of the first attribute of that name; empty when there is none
    // (`quoted` is then left as it was).
    TSharedString GetAttribute(const TSharedString& name, bool* quoted = nullptr) const;
    // The same with a default for an absent attribute.
    TSharedString GetAttribute(const TSharedString& name, const TSharedString& defaultValue) const;
    void ResetAttributeIterator() { m_attributePosition = 0; }
    bool NextAttribute(TSharedString& name, TSharedString& value);
    // Replaces the first attribute of that name (and marks it quoted), or
    // appends a quoted one.
    void SetAttribute(const TSharedString& name, const TSharedString& value);

    // Writing: the subtree as indented XML text.
    TSharedString ToString() const;

protected:
    // Takes ownership of a child made by an override of AddChild.
    TXmlNode* AdoptChild(std::unique_ptr<TXmlNode> child);

private:
    struct TagResult;
    bool ParseContent(XmlMemoryReader& reader, int depth);
    void ParseElement(XmlMemoryReader& reader, TagResult& result);
    void ParseBytes(const char* bytes, size_t length);
    void WriteNode(std::string& out, int indent) const;

    TSharedString m_text;
    int m_textLength = 0;
    mutable int m_sizeHint = 4096;
    TSharedString m_name;
    std::vector<std::unique_ptr<TXmlNode>> m_children;
    size_t m_childPosition = 0;
    std::vector<std::unique_ptr<XmlAttribute>> m_attributes;
    size_t m_attributePosition = 0;
};
