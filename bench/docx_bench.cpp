// The document import on a long document: 3,000 paragraphs (some 311 pages),
// each with a bold run between two plain ones and the paragraph properties a
// word processor writes, about 1.9 MB of "word/document.xml", deflated in a
// .docx file in a temporary folder that is also "user:".
//
//   ReadDocxText   the whole import: open, inflate, the scratch copy, parse
//   Floor          what no import can skip: the entry inflated to memory by
//                  minizip's own file functions, and expat over it with
//                  empty handlers
//   FromMemory     the import of the same archive held in memory: no file
//                  opened, no scratch copy
//   Parse          ParseDocumentXml alone, from memory
//   ScratchCopy    the copy to "user:document.xml" alone (written, synced,
//                  renamed)
#include <benchmark/benchmark.h>
#include <expat.h>
#include <minizip/unzip.h>

#include <filesystem>
#include <memory>
#include <string>

#include "framework/file_system.h"
#include "screens/app/docx_text.h"
#include "tests/framework/file_test_support.h"
#include "tests/screens/app/zip_test_support.h"

namespace {

constexpr int kParagraphs = 3000;

std::string LongDocumentXml()
{
    const std::string properties = "<w:pPr><w:pStyle w:val=\"TextBody\"/><w:bidi w:val=\"0\"/><w:spacing "
                                   "w:lineRule=\"auto\" w:line=\"276\" w:before=\"0\" w:after=\"140\"/><w:jc "
                                   "w:val=\"left\"/><w:rPr></w:rPr></w:pPr>";
    const std::string before = "The keys under the fingers of the left hand are a, s, d and f; those of the right "
                               "hand are j, k, l and the semicolon, and every other key is reached from them";
    const std::string after = "so that the eyes can stay on the text while the hands find their way across the "
                              "keyboard, one steady stroke after another.";
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document "
                      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
    for (int i = 0; i < kParagraphs; ++i) {
        xml += "<w:p>" + properties + "<w:r><w:rPr></w:rPr><w:t xml:space=\"preserve\">" + before +
               " </w:t></w:r><w:r><w:rPr><w:b/><w:bCs/></w:rPr><w:t>without looking down,</w:t></w:r><w:r><w:rPr>"
               "</w:rPr><w:t xml:space=\"preserve\"> " +
               after + "</w:t></w:r></w:p>";
    }
    return xml + "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>";
}

class DocxBench : public benchmark::Fixture {
public:
    void SetUp(benchmark::State&) override
    {
        folder = std::make_unique<file_test::TempFolder>();
        ResetFileSystem();
        std::filesystem::create_directories(*folder / "user");
        SetRootDirectories(*folder / "user", *folder / "user", *folder / "user");
        xml = LongDocumentXml();
        path = *folder / "long.docx";
        zip_test::WriteZip(path, {{.name = "word/document.xml", .data = xml}});
    }
    void TearDown(benchmark::State& state) override
    {
        state.counters["xml_bytes"] = static_cast<double>(xml.size());
        ResetFileSystem();
        folder.reset();
    }

    std::unique_ptr<file_test::TempFolder> folder;
    std::string xml;
    std::string path;
};

BENCHMARK_DEFINE_F(DocxBench, ReadDocxText)(benchmark::State& state)
{
    for (auto _ : state) {
        TSharedString text = ReadDocxText(path.c_str());
        if (text.Length() < kParagraphs * 100)
            state.SkipWithError("the text is short");
        benchmark::DoNotOptimize(text);
    }
}

BENCHMARK_DEFINE_F(DocxBench, Floor)(benchmark::State& state)
{
    for (auto _ : state) {
        unzFile archive = unzOpen64(path.c_str());
        unz_file_info64 info;
        if (!archive || unzLocateFile(archive, "word/document.xml", 2) != UNZ_OK ||
            unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzOpenCurrentFile(archive) != UNZ_OK) {
            state.SkipWithError("minizip refused the archive");
            break;
        }
        std::string bytes(info.uncompressed_size, '\0');
        const int got = unzReadCurrentFile(archive, bytes.data(), static_cast<unsigned>(bytes.size()));
        unzCloseCurrentFile(archive);
        unzClose(archive);

        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetElementHandler(
            parser, [](void*, const XML_Char*, const XML_Char**) {}, [](void*, const XML_Char*) {});
        XML_SetCharacterDataHandler(parser, [](void*, const XML_Char*, int) {});
        if (got != static_cast<int>(bytes.size()) || XML_Parse(parser, bytes.data(), got, XML_TRUE) != XML_STATUS_OK)
            state.SkipWithError("the floor failed");
        XML_ParserFree(parser);
    }
}

BENCHMARK_DEFINE_F(DocxBench, FromMemory)(benchmark::State& state)
{
    const std::string bytes = file_test::ReadBytes(path);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadDocxTextFromMemory(bytes.data(), bytes.size()));
}

BENCHMARK_DEFINE_F(DocxBench, Parse)(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseDocumentXml(xml));
}

BENCHMARK_DEFINE_F(DocxBench, ScratchCopy)(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteFileAtomically("user:document.xml", xml.data(), static_cast<int>(xml.size())));
}

BENCHMARK_REGISTER_F(DocxBench, ReadDocxText)->Unit(benchmark::kMillisecond);
BENCHMARK_REGISTER_F(DocxBench, Floor)->Unit(benchmark::kMillisecond);
BENCHMARK_REGISTER_F(DocxBench, FromMemory)->Unit(benchmark::kMillisecond);
BENCHMARK_REGISTER_F(DocxBench, Parse)->Unit(benchmark::kMillisecond);
BENCHMARK_REGISTER_F(DocxBench, ScratchCopy)->Unit(benchmark::kMillisecond);

}  // namespace
