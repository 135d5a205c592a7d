#include "framework/xml_node.h"

#include "framework/file_handle.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// White space as the C library classifies it in the "C" locale; bytes from
// 0x80 up are never white space.
constexpr bool IsSpace(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr bool IsDelimiter(int c)
{
    return c == '<' || c == '>' || c == '=';
}

uint32_t ReadLe32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Deflate never expands more than this many times (a zlib stream adds a
// few bytes of its own).
constexpr size_t kMaxDeflateRatio = 1032;

// Inflates a whole zlib stream in one call of the fast decoder, into at most
// plainLength bytes (and never more than the stream can give, so a header
// that promises much more than the stream holds costs nothing). False, with
// the text empty, when the stream is damaged, breaks off or holds more than
// that: the step-by-step inflation then decides what is kept.
bool InflateWhole(const unsigned char* stream, size_t length, size_t plainLength, std::string& text)
{
    struct Free {
        void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
    };
    std::unique_ptr<libdeflate_decompressor, Free> decompressor(libdeflate_alloc_decompressor());
    if (decompressor == nullptr) {
        return false;
    }
    text.resize(std::min(plainLength, length * kMaxDeflateRatio + 64));
    size_t consumed = 0;
    size_t produced = 0;
    const libdeflate_result result = libdeflate_zlib_decompress_ex(decompressor.get(), stream, length, text.data(),
                                                                   text.size(), &consumed, &produced);
    if (result != LIBDEFLATE_SUCCESS) {
        text.clear();
        return false;
    }
    text.resize(produced);
    return true;
}

}  // namespace

int TGetCharString::Unget(int byte)
{
    if (m_position == 0) {
        return -1;
    }
    --m_position;
    return byte;
}

namespace {

// Byte classes of the tokeniser: white space, and the three one-byte tokens.
enum : unsigned char { kPlain = 0, kSpace = 1, kDelimiter = 2 };

struct ByteClasses {
    unsigned char of[256] = {};
    constexpr ByteClasses()
    {
        for (int c = 0; c < 256; ++c) {
            of[c] = IsSpace(c) ? kSpace : IsDelimiter(c) ? kDelimiter : kPlain;
        }
    }
};
constexpr ByteClasses kByteClasses;

inline unsigned char ClassOf(char c)
{
    return kByteClasses.of[static_cast<unsigned char>(c)];
}

// The tokeniser over a source of single bytes (any TGetChar).
bool NextTokenByBytes(TGetChar& source, XmlToken& token)
{
    token.text.clear();
    token.literal = false;
    token.quoted = false;

    int c = source.Get();
    while (c >= 0 && IsSpace(c)) {
        c = source.Get();
    }
    if (c < 0) {
        return false;
    }
    if (IsDelimiter(c)) {
        token.text.push_back(static_cast<char>(c));
        return true;
    }
    bool entity = false;
    if (c == '"') {
        // Everything up to the next double quote, markup characters included;
        // such a token is never markup itself.
        token.quoted = true;
        token.literal = true;
        while ((c = source.Get()) >= 0 && c != '"') {
            entity |= c == '&';
            token.text.push_back(static_cast<char>(c));
        }
        if (entity) {
            XmlDecodeEntities(token.text);
        }
        return true;
    }
    entity = c == '&';
    token.text.push_back(static_cast<char>(c));
    while ((c = source.Get()) >= 0) {
        if (IsSpace(c) || IsDelimiter(c)) {
            source.Unget(c);
            // "a/>" gives "a" and then "/" as a token of its own.
            if (c == '>' && token.text.size() > 1 && token.text.back() == '/') {
                token.text.pop_back();
                source.Unget('/');
            }
            break;
        }
        entity |= c == '&';
        token.text.push_back(static_cast<char>(c));
    }
    token.literal = entity && XmlDecodeEntities(token.text);
    return true;
}

}  // namespace

// The tokeniser over bytes in memory, by the same rules: a token is a span of
// the input, copied only when it holds an entity to decode (into a buffer
// kept for the whole parse). It also keeps the short names of a document, so
// that each is allocated once per parse.
class XmlMemoryReader {
public:
    struct Token {
        const char* data = "";
        size_t size = 0;
        bool literal = false;  // quoted, or its first character came from an entity
        bool quoted = false;   // written in double quotes

        // Whether this is the markup character c.
        bool Is(char c) const { return size == 1 && data[0] == c && !literal; }
    };

    XmlMemoryReader(const char* bytes, size_t length, size_t position = 0)
        : m_bytes(bytes), m_length(length), m_position(position)
    {
    }

    size_t Position() const { return m_position; }

    // Reads the next token; false at the end of the input (the token is then empty).
    bool Next(Token& token)
    {
        token.literal = false;
        token.quoted = false;
        size_t pos = m_position;
        while (pos < m_length && ClassOf(m_bytes[pos]) == kSpace) {
            ++pos;
        }
        if (pos >= m_length) {
            m_position = pos;
            token.data = "";
            token.size = 0;
            return false;
        }
        const char c = m_bytes[pos];
        if (ClassOf(c) == kDelimiter) {
            token.data = m_bytes + pos;
            token.size = 1;
            m_position = pos + 1;
            return true;
        }
        size_t start;
        size_t end;
        if (c == '"') {
            // Everything up to the next double quote (or the end).
            token.quoted = true;
            token.literal = true;
            start = pos + 1;
            const void* quote = std::memchr(m_bytes + start, '"', m_length - start);
            end = quote != nullptr ? static_cast<size_t>(static_cast<const char*>(quote) - m_bytes) : m_length;
            m_position = quote != nullptr ? end + 1 : m_length;
        } else {
            start = pos;
            end = pos + 1;
            while (end < m_length && ClassOf(m_bytes[end]) == kPlain) {
                ++end;
            }
            m_position = end;  // the white space or delimiter is read again
            // "a/>" gives "a" and then "/" as a token of its own.
            if (end < m_length && m_bytes[end] == '>' && end - start > 1 && m_bytes[end - 1] == '/') {
                --end;
                --m_position;
            }
        }
        if (std::memchr(m_bytes + start, '&', end - start) == nullptr) {
            token.data = m_bytes + start;
            token.size = end - start;
            return true;
        }
        m_decoded.assign(m_bytes + start, end - start);
        const bool fromEntity = XmlDecodeEntities(m_decoded);
        token.literal = token.quoted || fromEntity;
        token.data = m_decoded.data();
        token.size = m_decoded.size();
        return true;
    }

    // The bytes as a string; short ones (names, mostly) are kept and handed
    // out again, sharing one block, while the same bytes come back.
    TSharedString Text(const char* data, size_t size)
    {
        if (size > kMaxKeptLength) {
            return TSharedString(data, static_cast<int>(size));
        }
        uint32_t hash = 2166136261u;  // FNV-1a
        for (size_t i = 0; i < size; ++i) {
            hash = (hash ^ static_cast<unsigned char>(data[i])) * 16777619u;
        }
        Kept& kept = m_kept[hash % kKeptSlots];
        if (!kept.used || kept.size != size || std::memcmp(kept.bytes, data, size) != 0) {
            kept.text = TSharedString(data, static_cast<int>(size));
            std::memcpy(kept.bytes, data, size);
            kept.size = size;
            kept.used = true;
        }
        return kept.text;
    }

    // The attribute name of the tag being read (a copy: a decoded token
    // lives only until the next one).
    std::string attributeName;

private:
    static constexpr size_t kMaxKeptLength = 32;
    static constexpr size_t kKeptSlots = 256;

    struct Kept {
        TSharedString text;
        char bytes[kMaxKeptLength];  // the bytes it was made from (a zero byte may end the text sooner)
        size_t size = 0;
        bool used = false;
    };

    const char* m_bytes;
    size_t m_length;
    size_t m_position;
    std::string m_decoded;
    Kept m_kept[kKeptSlots];
};

bool XmlNextToken(TGetChar& source, XmlToken& token)
{
    auto* memory = dynamic_cast<TGetCharString*>(&source);
    if (memory == nullptr) {
        return NextTokenByBytes(source, token);
    }
    XmlMemoryReader reader(memory->m_bytes, memory->m_length, memory->m_position);
    XmlMemoryReader::Token span;
    const bool more = reader.Next(span);
    memory->m_position = reader.Position();
    token.text.assign(span.data, span.size);
    token.literal = span.literal;
    token.quoted = span.quoted;
    return more;
}

bool XmlDecodeEntities(std::string& text)
{
    size_t amp = text.find('&');
    if (amp == std::string::npos) {
        return false;
    }
    static const struct {
        const char* name;
        size_t length;
        char byte;
    } kNamed[] = {{"amp;", 4, '&'}, {"lt;", 3, '<'}, {"gt;", 3, '>'}, {"quot;", 5, '"'}, {"apos;", 5, '\''}};

    // Decoded in place: the text never grows, so the write position w stays
    // at or behind the read position i.
    bool firstFromEntity = false;
    char* s = text.data();
    const size_t n = text.size();
    size_t w = amp;
    size_t i = amp;
    while (i < n) {
        char c = s[i];
        if (c != '&') {
            s[w++] = c;
            ++i;
            continue;
        }
        bool decoded = false;
        char byte = 0;
        size_t next = i + 1;
        for (const auto& e : kNamed) {
            if (n - (i + 1) >= e.length && std::memcmp(s + i + 1, e.name, e.length) == 0) {
                byte = e.byte;
                next = i + 1 + e.length;
                decoded = true;
                break;
            }
        }
        if (!decoded && i + 1 < n && s[i + 1] == '#') {
            const void* found = std::memchr(s + i + 2, ';', n - (i + 2));
            if (found != nullptr) {
                const size_t semi = static_cast<size_t>(static_cast<const char*>(found) - s);
                // The leading number after "#", as atoi reads it (blanks and a
                // sign first, then digits), kept modulo 256 so it cannot overflow.
                size_t p = i + 2;
                while (p < semi && IsSpace(static_cast<unsigned char>(s[p]))) {
                    ++p;
                }
                bool negative = false;
                if (p < semi && (s[p] == '-' || s[p] == '+')) {
                    negative = s[p] == '-';
                    ++p;
                }
                unsigned value = 0;
                while (p < semi && s[p] >= '0' && s[p] <= '9') {
                    value = (value * 10 + static_cast<unsigned>(s[p] - '0')) & 0xFFu;
                    ++p;
                }
                if (negative) {
                    value = (0u - value) & 0xFFu;
                }
                byte = static_cast<char>(value);
                next = semi + 1;
                decoded = true;
            }
        }
        if (!decoded) {
            s[w++] = '&';
            ++i;
            continue;
        }
        if (w == 0) {
            firstFromEntity = true;
        }
        if (byte == 0) {
            break;  // texts end at a zero byte
        }
        s[w++] = byte;
        i = next;
    }
    text.resize(w);
    return firstFromEntity;
}

void XmlEscapeAppend(std::string& out, const char* bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            if (c < 32 || c >= 128) {
                char buffer[8];
                int n = std::snprintf(buffer, sizeof buffer, "&#%u;", static_cast<unsigned>(c));
                out.append(buffer, static_cast<size_t>(n));
            } else {
                out.push_back(static_cast<char>(c));
            }
            break;
        }
    }
}

TSharedString XmlEscape(const TSharedString& text)
{
    std::string out;
    XmlEscapeAppend(out, text.CStr(), static_cast<size_t>(text.Length()));
    return TSharedString(out.data(), static_cast<int>(out.size()));
}

bool XmlIsPacked(const void* data, size_t size)
{
    return data != nullptr && size >= 4 && std::memcmp(data, "ZXML", 4) == 0;
}

bool XmlUnpack(const void* data, size_t size, std::string& text)
{
    text.clear();
    if (!XmlIsPacked(data, size) || size < 12) {
        return false;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    size_t packedLength = std::min<size_t>(ReadLe32(bytes + 4), size - 12);
    size_t plainLength = std::min<size_t>(ReadLe32(bytes + 8), kXmlMaxUnpackedSize);
    if (packedLength == 0 || plainLength == 0) {
        return true;
    }
    if (InflateWhole(bytes + 12, packedLength, plainLength, text)) {
        return true;
    }

    // Step by step with zlib: a stream that breaks off or is damaged still
    // gives what it produced, and one longer than stated its stated length.
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return true;
    }
    stream.next_in = const_cast<Bytef*>(bytes + 12);
    stream.avail_in = static_cast<uInt>(std::min<size_t>(packedLength, 0xFFFFFFFFu));
    // The buffer grows as the stream produces text, so a header that promises
    // much more than the stream holds costs nothing.
    size_t produced = 0;
    text.resize(std::min(plainLength, std::max<size_t>(packedLength * 4, 64 * 1024)));
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef*>(text.data() + produced);
        stream.avail_out = static_cast<uInt>(text.size() - produced);
        int result = inflate(&stream, Z_FINISH);
        produced = text.size() - stream.avail_out;
        if (result == Z_STREAM_END || (result != Z_OK && result != Z_BUF_ERROR)) {
            break;
        }
        if (stream.avail_out != 0 || text.size() >= plainLength) {
            break;  // the input ran out, or the text reached its stated length
        }
        text.resize(std::min(plainLength, text.size() * 2));
    }
    inflateEnd(&stream);
    text.resize(produced);
    return true;
}

// ---------------------------------------------------------------------------

TXmlNode::~TXmlNode() = default;

TXmlNode* TXmlNode::AdoptChild(std::unique_ptr<TXmlNode> child)
{
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

TXmlNode* TXmlNode::AddChild(const TSharedString& name)
{
    return AdoptChild(std::make_unique<TXmlNode>(name));
}

void TXmlNode::OnEndTag(const TSharedString&) {}

void TXmlNode::AddText(const char* token, int length)
{
    if (length <= 0) {
        return;
    }
    // The text of an element comes a word at a time: its room doubles, so
    // that it is not reallocated (nor its room recomputed) for every word.
    const int64_t needed = int64_t{m_text.Length()} + length + 2;
    if (m_text.Capacity() < needed && needed < INT32_MAX / 2) {
        m_text.Reserve(static_cast<int>(std::max<int64_t>(needed, int64_t{m_text.Capacity()} * 2)));
    }
    if (m_textLength > 0) {
        m_text += ' ';
        ++m_textLength;
    }
    m_text.Append(token, length);
    m_textLength += length;
}

void TXmlNode::AddAttribute(const TSharedString& name, const TSharedString& value, bool quoted)
{
    auto attribute = std::make_unique<XmlAttribute>();
    attribute->name = name;
    attribute->value = value;
    attribute->quoted = quoted;
    if (m_attributes.empty()) {
        m_attributes.reserve(4);  // elements mostly have a few
    }
    m_attributes.push_back(std::move(attribute));
}

TXmlNode* TXmlNode::FindChild(const TSharedString& name) const
{
    for (const auto& child : m_children) {
        if (child->m_name == name) {
            return child.get();
        }
    }
    return nullptr;
}

bool TXmlNode::NextChild(TSharedString& name, TXmlNode*& node)
{
    if (m_childPosition >= m_children.size()) {
        return false;
    }
    node = m_children[m_childPosition++].get();
    name = node->m_name;
    return true;
}

TSharedString TXmlNode::GetAttribute(const TSharedString& name, bool* quoted) const
{
    for (const auto& attribute : m_attributes) {
        if (attribute->name == name) {
            if (quoted != nullptr) {
                *quoted = attribute->quoted;
            }
            return attribute->value;
        }
    }
    return TSharedString();
}

TSharedString TXmlNode::GetAttribute(const TSharedString& name, const TSharedString& defaultValue) const
{
    for (const auto& attribute : m_attributes) {
        if (attribute->name == name) {
            return attribute->value;
        }
    }
    return defaultValue;
}

bool TXmlNode::NextAttribute(TSharedString& name, TSharedString& value)
{
    if (m_attributePosition >= m_attributes.size()) {
        return false;
    }
    const XmlAttribute& attribute = *m_attributes[m_attributePosition++];
    name = attribute.name;
    value = attribute.value;
    return true;
}

void TXmlNode::SetAttribute(const TSharedString& name, const TSharedString& value)
{
    for (auto& attribute : m_attributes) {
        if (attribute->name == name) {
            attribute->value = value;
            attribute->quoted = true;
            return;
        }
    }
    AddAttribute(name, value, true);
}

// ---------------------------------------------------------------------------
// Parsing

struct TXmlNode::TagResult {
    TXmlNode* element = nullptr;  // the element the tag created, if any
    bool hasContent = false;      // its content follows
    bool closing = false;         // the tag was a closing tag
    bool endOfInput = false;      // the input ended inside the tag
    TSharedString closingName;
};

// Plain files are read whole in text mode (carriage returns dropped) and parsed
// from memory; a file that begins with "ZXML" is read again in binary mode and
// inflated.
void TXmlNode::ParseFile(const TSharedString& name)
{
    std::string bytes;
    TFileHandle file;
    if (!file.Open(name, kFileReadText)) {
        return;
    }
    char head[4];
    int got = file.Read(head, 4);
    if (got == 4 && XmlIsPacked(head, 4)) {
        if (!file.Open(name, kFileReadBinary)) {
            return;
        }
        got = 0;
    }
    bytes.assign(head, static_cast<size_t>(std::max(got, 0)));
    char buffer[65536];
    int n;
    while ((n = file.Read(buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, static_cast<size_t>(n));
    }
    file.Close();
    ParseString(bytes.data(), bytes.size());
}

void TXmlNode::ParseString(const char* text)
{
    if (text != nullptr) {
        ParseString(text, std::strlen(text));
    }
}

void TXmlNode::ParseString(const char* bytes, size_t length)
{
    if (bytes == nullptr) {
        return;
    }
    if (XmlIsPacked(bytes, length)) {
        std::string text;
        XmlUnpack(bytes, length, text);
        ParseBytes(text.data(), text.size());
    } else {
        ParseBytes(bytes, length);
    }
}

void TXmlNode::ParseBytes(const char* bytes, size_t length)
{
    XmlMemoryReader reader(bytes, length);
    ParseContent(reader, 0);
}

// Reads this node's content up to its closing tag. Returns false when the
// input ended.
bool TXmlNode::ParseContent(XmlMemoryReader& reader, int depth)
{
    XmlMemoryReader::Token token;
    while (reader.Next(token)) {
        if (token.size == 0) {
            continue;  // an empty quoted text carries nothing
        }
        if (token.literal || token.data[0] != '<') {
            AddText(token.data, static_cast<int>(token.size));
            continue;
        }
        TagResult tag;
        ParseElement(reader, tag);
        if (tag.endOfInput) {
            return false;
        }
        if (tag.closing) {
            OnEndTag(tag.closingName);
            return true;
        }
        if (tag.element != nullptr && tag.hasContent && depth + 1 < kXmlMaxDepth) {
            if (!tag.element->ParseContent(reader, depth + 1)) {
                return false;
            }
        }
    }
    return false;
}

// Reads one tag after its "<": the element name (or "/" and the name of a
// closing tag), then attribute names, "=" and values, up to ">".
void TXmlNode::ParseElement(XmlMemoryReader& reader, TagResult& result)
{
    enum class State { kName, kAttributeName, kValue } state = State::kName;
    XmlMemoryReader::Token token;
    std::string& attributeName = reader.attributeName;
    attributeName.clear();
    bool haveAttributeName = false;
    bool special = false;

    while (reader.Next(token)) {
        const bool markup = !token.literal;
        if (token.Is('>')) {
            bool noContent = special || (haveAttributeName && !attributeName.empty() &&
                                         (attributeName[0] == '/' || attributeName[0] == '?'));
            result.hasContent = result.element != nullptr && !noContent;
            return;
        }
        switch (state) {
        case State::kName:
            if (token.size == 0) {
                break;
            }
            if (markup && token.data[0] == '/') {
                result.closing = true;
                result.closingName = reader.Text(token.data + 1, token.size - 1);
            } else {
                const std::string_view name(token.data, token.size);
                result.element = AddChild(reader.Text(token.data, token.size));
                special = name == "?xml" || name == "!DOCTYPE" || name.substr(0, 3) == "!--";
            }
            state = State::kAttributeName;
            break;
        case State::kAttributeName:
            if (token.Is('=')) {
                state = State::kValue;
            } else if (token.size != 0) {
                attributeName.assign(token.data, token.size);
                haveAttributeName = true;
            }
            break;
        case State::kValue:
            if (result.element != nullptr) {
                result.element->AddAttribute(reader.Text(attributeName.data(), attributeName.size()),
                                             reader.Text(token.data, token.size), token.quoted);
            }
            attributeName.clear();
            haveAttributeName = false;
            state = State::kAttributeName;
            break;
        }
    }
    result.endOfInput = true;
}

// ---------------------------------------------------------------------------
// Writing

TSharedString TXmlNode::ToString() const
{
    std::string out;
    out.reserve(static_cast<size_t>(m_sizeHint));
    WriteNode(out, 0);
    if (out.size() + 1 > static_cast<size_t>(m_sizeHint)) {
        m_sizeHint = static_cast<int>(std::min<size_t>(out.size() + 1, 0x7FFFFFFF));
    }
    return TSharedString(out.data(), static_cast<int>(out.size()));
}

void TXmlNode::WriteNode(std::string& out, int indent) const
{
    const std::string pad(static_cast<size_t>(indent), ' ');
    out += pad;
    out += '<';
    XmlEscapeAppend(out, m_name.CStr(), static_cast<size_t>(m_name.Length()));
    for (const auto& attribute : m_attributes) {
        out += '\n';
        out += pad;
        out += "    ";
        XmlEscapeAppend(out, attribute->name.CStr(), static_cast<size_t>(attribute->name.Length()));
        out += '=';
        if (attribute->quoted) {
            out += '"';
        }
        XmlEscapeAppend(out, attribute->value.CStr(), static_cast<size_t>(attribute->value.Length()));
        if (attribute->quoted) {
            out += '"';
        }
    }
    out += ">\n";
    if (m_text.Length() > 0) {
        out += pad;
        XmlEscapeAppend(out, m_text.CStr(), static_cast<size_t>(m_text.Length()));
        out += '\n';
    }
    for (const auto& child : m_children) {
        child->WriteNode(out, indent + 4);
    }
    out += pad;
    out += "</";
    XmlEscapeAppend(out, m_name.CStr(), static_cast<size_t>(m_name.Length()));
    out += ">\n";
}
