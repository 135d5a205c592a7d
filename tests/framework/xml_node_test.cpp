/*
 * Tests the XML layer: the tokenizer, escaping, parsing into a TXmlNode tree, writing a tree back
 * out as text, the packed form, loading files through the file system, and the nesting limit. Most
 * parse checks turn the tree into a compact string with Dump and compare that string. Packed
 * inputs are built by Packed: the tag "ZXML", then two little-endian 32-bit lengths (packed and
 * plain), then a zlib stream. TrailingBytes and DamagedCheck alter that output to cover the
 * reader's tolerance. XmlNextToken is driven over both an in-memory source and ByteSource, and the
 * two must yield the same tokens.
 */
#include "framework/xml_node.h"

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/file_system.h"

namespace {

// Builds the copy from CStr() and Length() rather than relying on a terminator, so each comparison
// covers exactly the stored length.
std::string Str(const TSharedString& s)
{
    return std::string(s.CStr(), static_cast<size_t>(s.Length()));
}

// A compact picture of a tree: name[attr="quoted" attr=plain]{text}(children).
std::string Dump(TXmlNode& node)
{
    // The root made by ParseString has an empty name, so a whole document dumps as "(...)". For
    // example, "<a k=v>t<b/></a>" gives "(a[k=v]{t}(b))".
    std::string out = Str(node.GetName());
    TSharedString name, value;
    // The attribute and child iterators keep their position inside the node, so each walk must
    // reset first; without the reset, a second Dump of the same node would see no attributes.
    node.ResetAttributeIterator();
    bool first = true;
    while (node.NextAttribute(name, value)) {
        out += first ? "[" : " ";
        first = false;
        bool quoted = false;
        // The value printed comes from the iterator, but the quoted flag comes from a lookup by
        // name. With duplicate names, every entry therefore shows the flag of whichever entry the
        // lookup finds.
        node.GetAttribute(name, &quoted);
        out += Str(name) + "=" + (quoted ? "\"" + Str(value) + "\"" : Str(value));
    }
    if (!first)
        out += "]";
    if (node.GetText().Length() > 0)
        out += "{" + Str(node.GetText()) + "}";
    if (node.GetChildCount() > 0) {
        out += "(";
        TXmlNode* child = nullptr;
        // Dump recurses before this loop finishes for the parent, but each child resets only its
        // own iterator, so the parent's position is untouched.
        node.ResetChildIterator();
        first = true;
        while (node.NextChild(name, child)) {
            if (!first)
                out += ",";
            first = false;
            out += Dump(*child);
        }
        out += ")";
    }
    return out;
}

std::string ParseDump(const std::string& text)
{
    TXmlNode root;
    root.ParseString(text.data(), text.size());
    return Dump(root);
}

// Counts the node itself as one level, so a leaf gives 1 and a parsed root holding a single leaf
// gives 2. The nesting checks allow kXmlMaxDepth + 1 for this reason.
int Depth(TXmlNode& node)
{
    int deepest = 0;
    TSharedString name;
    TXmlNode* child = nullptr;
    node.ResetChildIterator();
    while (node.NextChild(name, child))
        deepest = std::max(deepest, Depth(*child));
    return deepest + 1;
}

// A stated length of zero means "use the real value". Zero headers therefore have to be written
// out as literal strings, as the broken cases do.
std::string Packed(const std::string& plain, uint32_t statedPacked, uint32_t statedPlain, size_t keepPacked)
{
    // compressBound gives an upper bound for the output size; compress then lowers size to the
    // bytes it actually wrote.
    uLongf size = compressBound(plain.size());
    std::string packed(size, '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &size,
                       reinterpret_cast<const Bytef*>(plain.data()), plain.size()),
              Z_OK);
    // SIZE_MAX keeps the whole stream, and 3 keeps only its first three bytes. The stated packed
    // length below still uses the full size, so a cut stream claims more bytes than are present.
    packed.resize(std::min<size_t>(size, keepPacked));
    // Writes the lowest byte first; for example, 300 (0x12C) becomes 0x2C, 0x01, 0, 0.
    auto le32 = [](uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    };
    if (statedPacked == 0)
        statedPacked = static_cast<uint32_t>(size);
    if (statedPlain == 0)
        statedPlain = static_cast<uint32_t>(plain.size());
    return "ZXML" + le32(statedPacked) + le32(statedPlain) + packed;
}

std::string Packed(const std::string& plain)
{
    return Packed(plain, 0, 0, SIZE_MAX);
}

// A packed file with more bytes after its stream, counted in its stated
// compressed length.
std::string TrailingBytes(std::string packed, const std::string& extra)
{
    // The header is 12 bytes: the four-byte tag plus two four-byte lengths. With a 50-byte stream
    // and the 16-byte "after the stream", the stated length becomes 66, written into bytes 4 to 7.
    uint32_t stated = static_cast<uint32_t>(packed.size() - 12 + extra.size());
    for (int i = 0; i < 4; ++i)
        packed[4 + i] = static_cast<char>(stated >> (8 * i));
    return packed + extra;
}

// A packed file whose stream ends in a wrong check value: the text is whole,
// the stream is not sound.
std::string DamagedCheck(std::string packed)
{
    // A zlib stream ends with its four-byte Adler-32 check, so flipping bits in the last byte
    // spoils the check but leaves the compressed data itself intact.
    packed.back() = static_cast<char>(packed.back() ^ 0x55);
    return packed;
}

// ---------------------------------------------------------------------------

// A source that hands out the bytes of a text one at a time, as a source
// other than memory does.
class ByteSource final : public TGetChar {
public:
    explicit ByteSource(std::string text) : m_text(std::move(text)) { }
    // Unget does not store the byte it is given: it only steps back, so the next Get replays the
    // text's own byte. At position zero it returns -1.
    int Unget(int byte) override { return m_position == 0 ? -1 : (--m_position, byte); }
    // The byte is cast to unsigned char so that high bytes come back as 0–255 and are never
    // confused with the -1 end marker.
    int Get() override { return m_position < m_text.size() ? static_cast<unsigned char>(m_text[m_position++]) : -1; }
    void Rewind() override { m_position = 0; }

private:
    std::string m_text;
    size_t m_position = 0;
};

struct TokenCase {
    const char* input;
    // Quoted wins over literal in the prefix, so a token that is both shows only "Q:".
    std::vector<std::string> tokens;  // "L:" literal, "Q:" quoted (and literal)
};

TEST(XmlTokens, SplitsAndDecodesAsTheReaderSeesThem)
{
    // Numeric references are reduced modulo 256: 321 − 256 = 65 and −191 + 256 = 65, so both read
    // the same as &#65;. A reference to 0 ends the token. The cases also show that "a&lt;" decodes
    // without the literal mark, while a token that opens with a reference gets it.
    const TokenCase cases[] = {
        {"<a b=\"c d\">", {"<", "a", "b", "=", "Q:c d", ">"}},
        {"  \t\r\n  ", {}},
        {"<a/>", {"<", "a", "/", ">"}},
        {"<a />", {"<", "a", "/", ">"}},
        {"a/b>", {"a/b", ">"}},
        {"x/ >", {"x/", ">"}},
        {"/>", {"/", ">"}},
        {"'single quotes'", {"'single", "quotes'"}},
        {"\"<a>=\" x", {"Q:<a>=", "x"}},
        {"\"unterminated", {"Q:unterminated"}},
        {"\"\"", {"Q:"}},
        {"a=b", {"a", "=", "b"}},
        {"x\"y\"z", {"x\"y\"z"}},
        {"&lt;b&gt;", {"L:<b>"}},
        {"a&lt;", {"a<"}},
        {"&amp;&quot;&apos;&gt;", {"L:&\"'>"}},
        {"&bogus; &amp", {"&bogus;", "&amp"}},
        {"&#65;&#66", {"L:A&#66"}},
        {"&#321;&#-191;&#+66;", {"L:AAB"}},
        {"&#65x;&#x41;z", {"L:A"}},  // only leading digits count: x41 is 0, which ends the text
        {"&#99999999999999999999999;", {"L:\xff"}},  // modulo 256, never an overflow
        {"ab&#0;cd", {"ab"}},
        {"\xf1<\xe1>\xe9=\xff\"q\"", {"\xf1", "<", "\xe1", ">", "\xe9", "=", "\xff\"q\""}},
        {"\xf0\xf0 \xc3 x", {"\xf0\xf0", "\xc3", "x"}},
    };
    // Bytes in memory are read in place; any other source byte by byte. Both
    // must see the same tokens.
    for (const TokenCase& c : cases) {
        // The copy stops at the first NUL of c.input, so no case can carry a zero byte.
        std::string input = c.input;
        TGetCharString memory(input.data(), input.size());
        ByteSource bytes(input);
        // The same token list is expected from the in-place reader and from the one-byte-at-a-time
        // reader.
        for (TGetChar* source : {static_cast<TGetChar*>(&memory), static_cast<TGetChar*>(&bytes)}) {
            std::vector<std::string> tokens;
            XmlToken token;
            while (XmlNextToken(*source, token))
                tokens.push_back((token.quoted ? "Q:" : token.literal ? "L:" : "") + token.text);
            EXPECT_EQ(tokens, c.tokens) << "input: " << c.input << (source == &memory ? " (memory)" : " (bytes)");
        }
    }
}

TEST(XmlEscape, EscapesMarkupControlAndHighBytes)
{
    // Markup characters become named references; tab, newline and every byte from 128 upward
    // become decimal references; everything else, including "=/?!", passes through unchanged.
    const struct {
        const char* input;
        const char* output;
    } cases[] = {
        {"plain text", "plain text"},
        {"a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e&apos;f"},
        {"tab\tnl\n", "tab&#9;nl&#10;"},
        {"Espa\xf1" "a \x80\xff", "Espa&#241;a &#128;&#255;"},
        {"=/?!", "=/?!"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Str(XmlEscape(c.input)), c.output) << c.input;
}

// ---------------------------------------------------------------------------

struct ParseCase {
    const char* input;
    const char* tree;  // Dump of the root node
};

TEST(XmlParse, BuildsTheTreeTheReaderPromises)
{
    // The cases show these reader rules: a stray closing tag ends the open element, so "y" lands
    // in a; text runs collapse to single spaces; a comment ends at its first '>', leaving "y-- >"
    // as root text; attributes without a value are dropped; and unterminated input keeps whatever
    // was already built.
    const ParseCase cases[] = {
        {"<a>hello</a>", "(a{hello})"},
        {"<p>&lt;b&gt;</p>", "(p{<b>})"},
        {"<v name='x'/>", "(v[name='x'])"},
        {"<root><a/>t<b />u</root>", "(root{t u}(a,b))"},
        {"<root><a k=v/>t</root>", "(root{t}(a[k=v]))"},
        {"<a><b>x</c>y</a>", "(a{y}(b{x}))"},
        {"<a><b>unfinished", "(a(b{unfinished}))"},
        {"<t>   two    words   </t>", "(t{two words})"},
        {"<t>a=b c>d</t>", "(t{a = b c > d})"},
        {"<t>\"quoted text\"</t>", "(t{quoted text})"},
        {"<?xml version=\"1.0\"?><r>x</r>", "(?xml[version=\"1.0\"],r{x})"},
        {"<!DOCTYPE r><r>x</r>", "(!DOCTYPE,r{x})"},
        {"<!-- note --><r/>", "(!--,r)"},
        {"<!--x>y--><r/>", "{y-- >}(!--x,r)"},
        {"<a v=\"&quot;x&quot; &amp; &#65;\"/>", "(a[v=\"\"x\" & A\"])"},
        {"<a v=\"x>y\" w=\">\" z=\"=\">t</a>", "(a[v=\"x>y\" w=\">\" z=\"=\"]{t})"},
        {"<a v=\"\">t</a>", "(a[v=\"\"]{t})"},
        {"<a v=\"1\" v=\"2\"/>", "(a[v=\"1\" v=\"2\"])"},
        {"<a flag v=\"1\" other>t</a>", "(a[v=\"1\"]{t})"},
        {"<a>x \"\" y</a><b/>", "(a{x y},b)"},
        {"<a &gt; b=\"1\">t</a>", "(a[b=\"1\"]{t})"},
        {"<t>&unknown; &#65 b</t>", "(t{&unknown; &#65 b})"},
        {"<a>\xff</a><b>\xff\xff</b>", "(a{\xff},b{\xff\xff})"},
        {"<a>x&#0;y z</a>", "(a{x z})"},
        {"<>\n<install k=\"v\"/>", "(install[k=\"v\"])"},
        {"</x><a/>", ""},
        {"", ""},
        {"<", ""},
        {"<a", "(a)"},
        {"<a b=", "(a)"},
        {"<a b=\"unterminated", "(a[b=\"unterminated\"])"},
        {"<a>&#10;</a>", "(a{\n})"},
        {"text before <a/> after", "{text before after}(a)"},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(ParseDump(c.input), c.tree) << "input: " << c.input;
}

TEST(XmlParse, ByteOrderOfChildrenAndAttributeLookups)
{
    TXmlNode root;
    root.ParseString("<cfg><Item a=\"1\"/><item a=\"2\" b=c/><item a=\"3\"/></cfg>");
    // Lookups compare names byte for byte, so "CFG" finds nothing and "item" skips "Item" to reach
    // the second child.
    TXmlNode* cfg = root.FindChild("cfg");
    ASSERT_NE(cfg, nullptr);
    EXPECT_EQ(root.FindChild("CFG"), nullptr);
    TXmlNode* item = cfg->FindChild("item");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Str(item->GetAttribute("a")), "2");

    bool quoted = true;
    EXPECT_EQ(Str(item->GetAttribute("b", &quoted)), "c");
    EXPECT_FALSE(quoted);
    quoted = true;
    EXPECT_EQ(Str(item->GetAttribute("missing", &quoted)), "");
    EXPECT_TRUE(quoted) << "the flag is left alone for an absent attribute";
    EXPECT_EQ(Str(item->GetAttribute("missing", TSharedString("dflt"))), "dflt");
    EXPECT_EQ(Str(item->GetAttribute("a", TSharedString("dflt"))), "2");

    // Setting an existing name replaces its value in place, and a new name is appended at the end,
    // as the dump order shows.
    item->SetAttribute("b", "new");
    item->SetAttribute("d", "added");
    EXPECT_EQ(Dump(*item), "item[a=\"2\" b=\"new\" d=\"added\"]");

    // Iterations keep their place and restart on reset.
    TSharedString name;
    TXmlNode* child = nullptr;
    // cfg's iterator was never reset, yet the first NextChild is expected to give "Item", so the
    // FindChild calls above must not move it.
    ASSERT_TRUE(cfg->NextChild(name, child));
    EXPECT_EQ(Str(name), "Item");
    ASSERT_TRUE(cfg->NextChild(name, child));
    ASSERT_TRUE(cfg->NextChild(name, child));
    EXPECT_FALSE(cfg->NextChild(name, child));
    cfg->ResetChildIterator();
    ASSERT_TRUE(cfg->NextChild(name, child));
    EXPECT_EQ(Str(name), "Item");
}

// The reader keeps short names and values while it reads, so that repeated
// ones share one string: every node must still read back its own.
TEST(XmlParse, RepeatedAndCollidingNamesReadBack)
{
    // Child i looks like <e8 k1="v8" same="s" nnn…=8>t8</e8> for i = 8 (8 % 7 = 1): seven
    // recurring attribute names, one shared value, a 40-byte name, and per-child values.
    const std::string longName(40, 'n');
    std::string document = "<root>";
    for (int i = 0; i < 1500; ++i) {
        const std::string n = std::to_string(i);
        document += "<e" + n + " k" + std::to_string(i % 7) + "=\"v" + n + "\" same=\"s\" " + longName + "=" + n +
                    ">t" + n + "</e" + n + ">";
    }
    // The NUL reference cuts the attribute name "x&#0;y" to "x", while "a&amp;b" decodes to "a&b".
    document += "<a&amp;b x&#0;y=\"1\"/><a&amp;b/></root>";
    TXmlNode top;
    top.ParseString(document.data(), document.size());
    TXmlNode* root = top.FindChild("root");
    ASSERT_NE(root, nullptr);
    // 1500 generated children plus the two a&b elements.
    ASSERT_EQ(root->GetChildCount(), 1502);
    TSharedString name;
    TXmlNode* child = nullptr;
    root->ResetChildIterator();
    for (int i = 0; i < 1500; ++i) {
        ASSERT_TRUE(root->NextChild(name, child));
        const std::string n = std::to_string(i);
        const std::string expected = "e" + n + "[k" + std::to_string(i % 7) + "=\"v" + n + "\" same=\"s\" " + longName +
                                     "=" + n + "]{t" + n + "}";
        ASSERT_EQ(Dump(*child), expected);
    }
    ASSERT_TRUE(root->NextChild(name, child));
    EXPECT_EQ(Dump(*child), "a&b[x=\"1\"]");
    ASSERT_TRUE(root->NextChild(name, child));
    EXPECT_EQ(Dump(*child), "a&b");

    // Changing one node's value leaves the others that read the same bytes.
    TXmlNode* first = root->FindChild("e0");
    TXmlNode* second = root->FindChild("e1");
    ASSERT_TRUE(first != nullptr && second != nullptr);
    // Even though both nodes read "s" from the same bytes, setting one node's value must leave the
    // other node's value unchanged.
    first->SetAttribute("same", "changed");
    EXPECT_EQ(Str(first->GetAttribute("same")), "changed");
    EXPECT_EQ(Str(second->GetAttribute("same")), "s");
}

TEST(XmlParse, Windows1252BytesAreOrdinaryCharacters)
{
    // Each of these bytes would start a multi-byte sequence in UTF-8; here it
    // is one character, so the delimiter after it is still seen.
    const std::string input =
        "<p t=\"Espa\xf1\" u=\xe9 w=\"\xf0\">ni\xf1 \xe1</p><q>\xc0</q>"
        "<\xe1rbol k=\"\xff\">\xfc\xf1</\xe1rbol>";
    EXPECT_EQ(ParseDump(input),
              "(p[t=\"Espa\xf1\" u=\xe9 w=\"\xf0\"]{ni\xf1 \xe1},q{\xc0},\xe1rbol[k=\"\xff\"]{\xfc\xf1})");

    // Written out, high bytes become references, in opening and closing tags alike.
    TXmlNode root;
    root.ParseString("<\xe1rbol k=\"\xff\">\xf1</\xe1rbol>");
    TXmlNode* node = root.FindChild("\xe1rbol");
    ASSERT_NE(node, nullptr);
    // The writer places each attribute on its own line, indented four spaces, and writes every
    // high byte as a decimal reference in both the tag names and the values.
    EXPECT_EQ(Str(node->ToString()), "<&#225;rbol\n    k=\"&#255;\">\n&#241;\n</&#225;rbol>\n");
}

TEST(XmlWrite, LayoutOfElementsAttributesAndText)
{
    TXmlNode display("display");
    display.SetAttribute("width", "1024");
    // A childless, textless element is still written as an open/close pair, never as "<display/>".
    EXPECT_EQ(Str(display.ToString()), "<display\n    width=\"1024\">\n</display>\n");

    TXmlNode root;
    root.ParseString("<settings><fullscreen>1</fullscreen><mode a=b c=\"d\"><x>y &amp; z</x></mode></settings>");
    TXmlNode* settings = root.FindChild("settings");
    ASSERT_NE(settings, nullptr);
    // Text goes on its own line at the same indent as the element's children, and the unquoted
    // attribute a=b stays unquoted.
    EXPECT_EQ(Str(settings->ToString()),
              "<settings>\n"
              "    <fullscreen>\n"
              "    1\n"
              "    </fullscreen>\n"
              "    <mode\n"
              "        a=b\n"
              "        c=\"d\">\n"
              "        <x>\n"
              "        y &amp; z\n"
              "        </x>\n"
              "    </mode>\n"
              "</settings>\n");
}

TEST(XmlWrite, RoundTripKeepsTheTree)
{
    const char* documents[] = {
        "<settings><fullscreen>1</fullscreen><vsync>0</vsync></settings>",
        "<a x=\"1\" y=plain z=\"with blank\"><b>t &lt;u&gt; &amp; \"v\"</b><c/><c k=\"\"/></a>",
        "<doc>Espa\xf1" "a \x80\xff &#9; tab</doc><next a=\"'\"/>",
        "<install bkinstallkey=\"c:/program files/tolva\"><user0 name=\"A&amp;B\" m_nGoal=\"25\"/></install>",
        "<deep><l1><l2><l3><l4>end</l4></l3></l2></l1></deep>",
    };
    for (const char* document : documents) {
        TXmlNode first;
        first.ParseString(document);
        std::string written;
        TSharedString name;
        TXmlNode* child = nullptr;
        // The root has no name of its own, so only its children are written; reparsing their
        // concatenation must give the same Dump as the first parse.
        first.ResetChildIterator();
        while (first.NextChild(name, child))
            written += Str(child->ToString());
        TXmlNode second;
        second.ParseString(written.c_str());
        EXPECT_EQ(Dump(first), Dump(second)) << document << "\nwritten as\n" << written;
    }
}

TEST(XmlWrite, SizeHintGrowsWithTheWrittenText)
{
    TXmlNode node("big");
    std::string text(10000, 'x');
    node.AddText(text.data(), static_cast<int>(text.size()));
    TSharedString once = node.ToString();
    TSharedString twice = node.ToString();
    // Writing twice must give equal text, and the result must hold all 10000 bytes of text plus
    // markup.
    EXPECT_EQ(Str(once), Str(twice));
    EXPECT_GT(once.Length(), 10000);
}

// ---------------------------------------------------------------------------

TEST(XmlPacked, PackedFormReadsAsThePlainText)
{
    const std::string plain =
        "<?xml version=\"1.0\"?><settings><a>1</a><b k=\"v\">two words</b><c/></settings>";
    const std::string expected = ParseDump(plain);
    ASSERT_EQ(expected, "(?xml[version=\"1.0\"],settings(a{1},b[k=\"v\"]{two words},c))");

    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"exact header", Packed(plain)},
        {"plain length stated too large", Packed(plain, 0, static_cast<uint32_t>(plain.size() + 5000), SIZE_MAX)},
        {"packed length beyond the bytes present", Packed(plain, 0x7FFFFFFF, 0, SIZE_MAX)},
        {"both lengths huge", Packed(plain, 0xFFFFFFFF, 0xFFFFFFFF, SIZE_MAX)},
        {"bytes after the stream", TrailingBytes(Packed(plain), "after the stream")},
        {"damaged check value after the text", DamagedCheck(Packed(plain))},
    };
    // Wrong stated lengths, bytes after the stream, and a bad check value must still yield the
    // full plain text, both through the parser and through XmlUnpack.
    for (const auto& c : cases) {
        EXPECT_EQ(ParseDump(c.bytes), expected) << c.what;
        std::string text;
        EXPECT_TRUE(XmlUnpack(c.bytes.data(), c.bytes.size(), text));
        EXPECT_EQ(text, plain) << c.what;
    }
}

TEST(XmlPacked, ShortOrBrokenStreamsGiveWhatWasProduced)
{
    const std::string plain = "<a>first</a><b>second</b><c>third</c>";

    // A stated plain length below the real one cuts the text there.
    std::string cut = Packed(plain, 0, 20, SIZE_MAX);
    // A stated plain length of 20 cuts the text after its 20th byte, so the tree equals that of
    // the first 20 bytes parsed on their own.
    EXPECT_EQ(ParseDump(cut), ParseDump(plain.substr(0, 20)));

    // Headers without a usable stream.
    const std::string broken[] = {
        std::string("ZXML"),
        std::string("ZXML\x05\0\0\0", 8),
        std::string("ZXML\0\0\0\0\0\0\0\0", 12),
        std::string("ZXML\x10\0\0\0\x10\0\0\0garbagegarbage!!", 28),
        Packed(plain, 0, 0, 3),
    };
    // Each of these inputs has a header but no usable stream (header only, zero lengths, garbage,
    // or a three-byte stream), and each must leave the root without children.
    for (const std::string& bytes : broken) {
        TXmlNode root;
        root.ParseString(bytes.data(), bytes.size());
        EXPECT_EQ(root.GetChildCount(), 0);
    }

    // A stream cut short gives a prefix of the text.
    std::string text;
    std::string halfStream = Packed(plain + plain + plain, 0, 0, 30);
    // A stream cut after 30 bytes still counts as success; the text is only required to be some
    // prefix of the original.
    EXPECT_TRUE(XmlUnpack(halfStream.data(), halfStream.size(), text));
    EXPECT_EQ(text, (plain + plain + plain).substr(0, text.size()));
    // Input without the packed header is refused rather than passed through.
    EXPECT_FALSE(XmlUnpack("<a/>", 4, text));
}

TEST(XmlPacked, LargePackedTextInflatesWhole)
{
    std::string plain = "<list>";
    for (int i = 0; i < 20000; ++i)
        plain += "<item n=\"" + std::to_string(i) + "\">entry " + std::to_string(i) + "</item>";
    plain += "</list>";
    std::string text;
    std::string packed = Packed(plain);
    // The plain text is more than four times the packed size, so the output must grow past any
    // buffer sized from the input.
    ASSERT_LT(packed.size(), plain.size() / 4) << "the test wants a stream that grows the buffer";
    EXPECT_TRUE(XmlUnpack(packed.data(), packed.size(), text));
    EXPECT_EQ(text, plain);
}

TEST(XmlFile, PlainAndPackedFilesThroughTheFileSystem)
{
    // Text files are read in text mode: carriage returns are dropped, also
    // inside quoted values. Packed files are read as bytes.
    const std::string plain = "<settings>\r\n<a>1</a>\r\n<b k=\"x\r\ny\"/>\r\n</settings>\r\n";
    const std::string packed = Packed("<settings><a>1</a><b k=\"x\r\ny\"/></settings>");
    RegisterMemoryFile("data/plain.xml", plain.data(), static_cast<int>(plain.size()));
    RegisterMemoryFile("data/packed.xml", packed.data(), static_cast<int>(packed.size()));

    TXmlNode fromPlain;
    // The name differs in case from the registered "data/plain.xml" and must still be found.
    fromPlain.ParseFile("data/Plain.xml");
    EXPECT_EQ(Dump(fromPlain), "(settings(a{1},b[k=\"x\ny\"]))");
    TXmlNode fromPacked;
    fromPacked.ParseFile("data/packed.xml");
    // Packed files are read as raw bytes, so the carriage return inside the quoted value survives,
    // while the plain file above loses it.
    EXPECT_EQ(Dump(fromPacked), "(settings(a{1},b[k=\"x\r\ny\"]))");
    TXmlNode missing;
    missing.ParseFile("data/missing.xml");
    EXPECT_EQ(missing.GetChildCount(), 0);

    RegisterMemoryFile("data/plain.xml", nullptr, 0);
    RegisterMemoryFile("data/packed.xml", nullptr, 0);
}

// ---------------------------------------------------------------------------

TEST(XmlDepth, HostileNestingIsCutAtTheLimit)
{
    // 100000 nested elements must not produce a tree deeper than the limit allows.
    const int levels = 100000;
    std::string input;
    for (int i = 0; i < levels; ++i)
        input += "<a>";
    input += "deep";
    for (int i = 0; i < levels; ++i)
        input += "</a>";

    TXmlNode root;
    root.ParseString(input.data(), input.size());
    EXPECT_LE(Depth(root), kXmlMaxDepth + 1);
    // The text is still in the tree, in the node at the limit.
    TXmlNode* node = &root;
    // The walk stops at the last node whose a-child has no children of its own, and that node is
    // expected to hold "deep".
    while (node->GetChildCount() > 0 && node->FindChild("a")->GetChildCount() > 0)
        node = node->FindChild("a");
    EXPECT_EQ(Str(node->GetText()), "deep");

    // Writing walks the cut tree without trouble.
    input.clear();
    for (int i = 0; i < 1000; ++i)
        input += "<a>";
    TXmlNode shallow;
    shallow.ParseString(input.c_str());
    EXPECT_LE(Depth(shallow), kXmlMaxDepth + 1);
    // A thousand unclosed <a> tags are cut at the limit; writing the cut tree must still give more
    // than 8000 bytes.
    EXPECT_GT(shallow.ToString().Length(), 1000 * 8);
}

TEST(XmlDepth, NestingBelowTheLimitIsKeptWhole)
{
    // Two levels below the limit, the tree is kept whole: Depth is levels + 1 for the root, and
    // "<after/>" lands back at the root.
    const int levels = kXmlMaxDepth - 2;
    std::string input;
    for (int i = 0; i < levels; ++i)
        input += "<a>";
    input += "deep";
    for (int i = 0; i < levels; ++i)
        input += "</a>";
    input += "<after/>";
    TXmlNode root;
    root.ParseString(input.c_str());
    EXPECT_EQ(Depth(root), levels + 1);
    EXPECT_NE(root.FindChild("after"), nullptr);
}

}  // namespace
