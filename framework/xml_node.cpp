#include "framework/xml_node.h"

#include "framework/file_handle.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// White space as the C library classifies it in the "C" locale; bytes from
// 0x80 up are never white space.
inline bool IsSpace(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline bool IsDelimiter(int c)
{
    return c == '<' || c == '>' || c == '=';
}

inline bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

uint32_t ReadLe32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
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

// The tokeniser over a concrete source, so that reading from memory (the
// common case) makes no virtual call per byte. Entities are decoded only in
// tokens that hold an "&".
template <typename Source>
bool NextToken(Source& source, XmlToken& token)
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

bool XmlNextToken(TGetChar& source, XmlToken& token)
{
    return NextToken(source, token);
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

    bool firstFromEntity = false;
    std::string out(text, 0, amp);
    size_t i = amp;
    const size_t n = text.size();
    while (i < n) {
        char c = text[i];
        if (c != '&') {
            out.push_back(c);
            ++i;
            continue;
        }
        bool decoded = false;
        char byte = 0;
        size_t next = i + 1;
        for (const auto& e : kNamed) {
            if (text.compare(i + 1, e.length, e.name) == 0) {
                byte = e.byte;
                next = i + 1 + e.length;
                decoded = true;
                break;
            }
        }
        if (!decoded && i + 1 < n && text[i + 1] == '#') {
            size_t semi = text.find(';', i + 2);
            if (semi != std::string::npos) {
                // The leading number after "#", as atoi reads it (blanks and a
                // sign first, then digits), kept modulo 256 so it cannot overflow.
                size_t p = i + 2;
                while (p < semi && IsSpace(static_cast<unsigned char>(text[p]))) {
                    ++p;
                }
                bool negative = false;
                if (p < semi && (text[p] == '-' || text[p] == '+')) {
                    negative = text[p] == '-';
                    ++p;
                }
                unsigned value = 0;
                while (p < semi && text[p] >= '0' && text[p] <= '9') {
                    value = (value * 10 + static_cast<unsigned>(text[p] - '0')) & 0xFFu;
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
            out.push_back('&');
            ++i;
            continue;
        }
        if (out.empty()) {
            firstFromEntity = true;
        }
        if (byte == 0) {
            break;  // texts end at a zero byte
        }
        out.push_back(byte);
        i = next;
    }
    text.swap(out);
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
    TGetCharString source(bytes, length);
    ParseContent(source, 0);
}

// Reads this node's content up to its closing tag. Returns false when the
// input ended.
template <typename Source>
bool TXmlNode::ParseContent(Source& source, int depth)
{
    XmlToken token;
    while (NextToken(source, token)) {
        if (token.text.empty()) {
            continue;  // an empty quoted text carries nothing
        }
        if (token.literal || token.text[0] != '<') {
            AddText(token.text.data(), static_cast<int>(token.text.size()));
            continue;
        }
        TagResult tag;
        ParseElement(source, tag);
        if (tag.endOfInput) {
            return false;
        }
        if (tag.closing) {
            OnEndTag(tag.closingName);
            return true;
        }
        if (tag.element != nullptr && tag.hasContent && depth + 1 < kXmlMaxDepth) {
            if (!tag.element->ParseContent(source, depth + 1)) {
                return false;
            }
        }
    }
    return false;
}

// Reads one tag after its "<": the element name (or "/" and the name of a
// closing tag), then attribute names, "=" and values, up to ">".
template <typename Source>
void TXmlNode::ParseElement(Source& source, TagResult& result)
{
    enum class State { kName, kAttributeName, kValue } state = State::kName;
    XmlToken token;
    std::string attributeName;
    bool haveAttributeName = false;
    bool special = false;

    while (NextToken(source, token)) {
        const bool markup = !token.literal;
        if (markup && token.text == ">") {
            bool noContent = special || (haveAttributeName && !attributeName.empty() &&
                                         (attributeName[0] == '/' || attributeName[0] == '?'));
            result.hasContent = result.element != nullptr && !noContent;
            return;
        }
        switch (state) {
        case State::kName:
            if (token.text.empty()) {
                break;
            }
            if (markup && token.text[0] == '/') {
                result.closing = true;
                result.closingName = TSharedString(token.text.data() + 1, static_cast<int>(token.text.size() - 1));
            } else {
                result.element = AddChild(TSharedString(token.text.data(), static_cast<int>(token.text.size())));
                special = token.text == "?xml" || token.text == "!DOCTYPE" || StartsWith(token.text, "!--");
            }
            state = State::kAttributeName;
            break;
        case State::kAttributeName:
            if (markup && token.text == "=") {
                state = State::kValue;
            } else if (!token.text.empty()) {
                attributeName = token.text;
                haveAttributeName = true;
            }
            break;
        case State::kValue:
            if (result.element != nullptr) {
                result.element->AddAttribute(
                    TSharedString(attributeName.data(), static_cast<int>(attributeName.size())),
                    TSharedString(token.text.data(), static_cast<int>(token.text.size())), token.quoted);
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
