// Parsing a 2 MB XML text (the size of the largest files the program reads:
// practice content, keyboard layouts, imported documents) with the program's
// reader, plain and packed, beside expat on the same bytes.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "framework/xml_node.h"

#ifdef TOLVA_HAVE_EXPAT
#include <expat.h>
#endif

namespace {

// A document of lessons with attributes, words, entities and Windows-1252
// bytes, about 2 MB.
const std::string& Document()
{
    static const std::string document = [] {
        std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<practice>\n";
        const char* words[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "ni\xf1o",
                               "&amp;", "caf&#233;", "&lt;tab&gt;", "\xe1rbol", "keyboard", "finger", "home"};
        unsigned seed = 12345;
        for (int lesson = 0; text.size() < 2 * 1024 * 1024; ++lesson) {
            text += "  <lesson id=\"" + std::to_string(lesson) + "\" title=\"Lesson " + std::to_string(lesson) +
                    "\" speed=\"25\" accuracy=\"90\">\n";
            for (int line = 0; line < 8; ++line) {
                text += "    <line keys=\"asdf jkl;\" repeat=\"2\">";
                for (int word = 0; word < 12; ++word) {
                    seed = seed * 1103515245u + 12345u;
                    text += words[(seed >> 16) % 16];
                    text += ' ';
                }
                text += "</line>\n";
            }
            text += "  </lesson>\n";
        }
        text += "</practice>\n";
        return text;
    }();
    return document;
}

const std::string& PackedDocument()
{
    static const std::string packed = [] {
        const std::string& plain = Document();
        uLongf size = compressBound(plain.size());
        std::string stream(size, '\0');
        compress(reinterpret_cast<Bytef*>(stream.data()), &size, reinterpret_cast<const Bytef*>(plain.data()),
                 plain.size());
        stream.resize(size);
        std::string header = "ZXML";
        for (uint32_t v : {static_cast<uint32_t>(size), static_cast<uint32_t>(plain.size())})
            for (int i = 0; i < 4; ++i)
                header.push_back(static_cast<char>(v >> (8 * i)));
        return header + stream;
    }();
    return packed;
}

void BM_XmlNodeParse(benchmark::State& state)
{
    const std::string& text = Document();
    for (auto _ : state) {
        TXmlNode root;
        root.ParseString(text.data(), text.size());
        benchmark::DoNotOptimize(root.GetChildCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_XmlNodeParse)->Unit(benchmark::kMillisecond);

void BM_XmlNodeParsePacked(benchmark::State& state)
{
    const std::string& packed = PackedDocument();
    for (auto _ : state) {
        TXmlNode root;
        root.ParseString(packed.data(), packed.size());
        benchmark::DoNotOptimize(root.GetChildCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Document().size()));
}
BENCHMARK(BM_XmlNodeParsePacked)->Unit(benchmark::kMillisecond);

void BM_XmlNodeToString(benchmark::State& state)
{
    TXmlNode root;
    root.ParseString(Document().data(), Document().size());
    for (auto _ : state) {
        TSharedString text = root.ToString();
        benchmark::DoNotOptimize(text.Length());
    }
}
BENCHMARK(BM_XmlNodeToString)->Unit(benchmark::kMillisecond);

#ifdef TOLVA_HAVE_EXPAT
// Expat building the tree that our reader builds, through the same four
// building operations: every element a child node, every attribute a quoted
// attribute, and the text split at white space into words that AddText joins
// with single blanks. Text may arrive in several pieces, so a word that runs
// to the end of a piece is held until the next piece or tag. This is the fair
// peer of BM_XmlNodeParse.
struct ExpatTreeBuilder {
    std::vector<TXmlNode*> open;
    std::string word;  // a word not yet known to be complete

    void FlushWord()
    {
        if (!word.empty()) {
            open.back()->AddText(word.data(), static_cast<int>(word.size()));
            word.clear();
        }
    }
    static bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

    static void Start(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        auto* b = static_cast<ExpatTreeBuilder*>(data);
        b->FlushWord();
        TXmlNode* node = b->open.back()->AddChild(TSharedString(name));
        for (int i = 0; attributes[i] != nullptr; i += 2)
            node->AddAttribute(TSharedString(attributes[i]), TSharedString(attributes[i + 1]), true);
        b->open.push_back(node);
    }
    static void End(void* data, const XML_Char*)
    {
        auto* b = static_cast<ExpatTreeBuilder*>(data);
        b->FlushWord();
        b->open.pop_back();
    }
    static void Text(void* data, const XML_Char* text, int length)
    {
        auto* b = static_cast<ExpatTreeBuilder*>(data);
        int i = 0;
        while (i < length) {
            if (IsBlank(text[i])) {
                b->FlushWord();
                ++i;
                continue;
            }
            int start = i;
            while (i < length && !IsBlank(text[i]))
                ++i;
            b->word.append(text + start, static_cast<size_t>(i - start));
            if (i < length)
                b->FlushWord();
        }
    }
};

void BM_ExpatTree(benchmark::State& state)
{
    const std::string& text = Document();
    for (auto _ : state) {
        TXmlNode root;
        ExpatTreeBuilder builder;
        builder.open.push_back(&root);
        XML_Parser parser = XML_ParserCreate("ISO-8859-1");
        XML_SetUserData(parser, &builder);
        XML_SetElementHandler(parser, ExpatTreeBuilder::Start, ExpatTreeBuilder::End);
        XML_SetCharacterDataHandler(parser, ExpatTreeBuilder::Text);
        if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) != XML_STATUS_OK)
            state.SkipWithError("expat rejected the document");
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(root.GetChildCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ExpatTree)->Unit(benchmark::kMillisecond);

// Expat only reports elements and text; the handlers count them, so this
// measures tokenising without building a tree.
void BM_ExpatParse(benchmark::State& state)
{
    const std::string& text = Document();
    for (auto _ : state) {
        XML_Parser parser = XML_ParserCreate(nullptr);
        size_t counts[2] = {0, 0};
        XML_SetUserData(parser, counts);
        XML_SetElementHandler(
            parser, [](void* data, const XML_Char*, const XML_Char**) { ++static_cast<size_t*>(data)[0]; },
            [](void*, const XML_Char*) {});
        XML_SetCharacterDataHandler(parser,
                                    [](void* data, const XML_Char*, int length) {
                                        static_cast<size_t*>(data)[1] += static_cast<size_t>(length);
                                    });
        if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) != XML_STATUS_OK)
            state.SkipWithError("expat rejected the document");
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(counts[0] + counts[1]);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ExpatParse)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
