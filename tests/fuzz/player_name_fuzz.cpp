// Takes arbitrary bytes as a player's name (Windows-1252 text, as the prefs
// store keeps it) and puts it where the program shows it: escaped as mark-up
// (what every report and certificate does with it), into a report's title
// from the string table, and onto a certificate page of one of the five
// designs, drawn. The same bytes go as a document's title into a printed PDF
// (titles are string-table texts, which the user's string files can change).
//
// The escaped name, read back by the mark-up reader, holds no tag and shows
// exactly the name's characters; the report's title shows them too. The
// PDF's title, where cairo writes it in the open, decodes to the name.
//
// The first byte picks the design (its value modulo 5) and the Spanish
// certificate (bit 3); the rest, up to a zero byte, is the name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pdf_document.h"
#include "platform/text_encoding.h"
#include "screens/app/certificates.h"
#include "screens/app/report_summary.h"
#include "screens/app/window_printing.h"
#include "tests/fuzz/fuzz_stage.h"
#include "tests/screens/screen_test_support.h"
#include "tutor/user_profile.h"
#include "ui/text_markup.h"

namespace {

struct Stage {
    screen_test::ScreenRig screen;
    std::unique_ptr<TWindow> holder;
    SelectCertificate* dialog = nullptr;

    Stage()
    {
        screen.Stage(
            {"scripts/certparts.lua", "scripts/hubparts.lua", "strings/en/strings.xml", "strings/sp/strings.xml"});
        for (const char* design : {"professional", "female", "teen", "boy", "girl"}) {
            const std::string script = std::string("scripts/") + design + "cert.lua";
            const std::string picture = std::string("images/certificates/designs/") + design + ".png";
            screen.Stage({script.c_str(), picture.c_str()});
            for (const char* language : {"en", "es"}) {
                const std::string background = std::string("images/certificates/completion/") + language + "/wpm/" +
                                               design + ".png";
                screen.Stage({background.c_str()});
            }
        }
        screen.UseStagedStrings();
        screen.AddUsers({"Ana"}, 0);
        screen.Doc().UserLogin();
        screen.Write("scripts/certdialog_fuzz.lua",
                     "SelectCertificate{ name = 'dialog', x = 0, y = 0, w = 10, h = 10 }()\n");
        holder = std::make_unique<TWindow>();
        screen.rig.ui.manager->RunWindowScript(holder.get(), "scripts/certdialog_fuzz.lua");
        TWindow* window = holder->FindChild("dialog", -1);
        if (window != nullptr && window->IsKindOf(SelectCertificate::GetClassId()))
            dialog = static_cast<SelectCertificate*>(window);
    }
};

std::unique_ptr<Stage>& TheStage()
{
    static std::unique_ptr<Stage> stage;
    return stage;
}

// The characters of Windows-1252 text.
std::u32string Characters(std::string_view text)
{
    const std::string utf8 = platform::Cp1252ToUtf8(text);
    std::u32string characters;
    for (size_t pos = 0; pos < utf8.size();) {
        char32_t code = 0;
        if (!platform::DecodeUtf8(utf8, pos, code))
            std::abort();  // the conversion makes UTF-8
        characters += code;
    }
    return characters;
}

// The characters mark-up shows, outside its tags; `tags` counts the tags.
std::u32string Shown(std::string_view markup, int& tags)
{
    TMarkupReader reader(markup);
    std::u32string shown;
    tags = 0;
    for (size_t pos = 0; pos < markup.size();) {
        TMarkupTag tag;
        size_t next = 0;
        if (reader.ReadTag(pos, tag, next)) {
            ++tags;
            pos = next;
            continue;
        }
        char32_t code = 0;
        bool escaped = false;
        if (DecodeUtf8(markup, pos, code, escaped))
            shown += code;
    }
    return shown;
}

void CheckEscaping(std::string_view name)
{
    const TSharedString escaped = EscapeMarkup(name);
    int tags = 0;
    if (Shown(std::string_view(escaped.CStr(), static_cast<size_t>(escaped.Length())), tags) != Characters(name) ||
        tags != 0)
        std::abort();  // the escaped name shows the name, and nothing else
}

void CheckReportTitle(std::string_view name)
{
    const TSharedString title = GetStringWithUserText("reports_summary_title",
                                                      TSharedString(name.data(), static_cast<int>(name.size())));
    int tags = 0;
    if (Shown(std::string_view(title.CStr(), static_cast<size_t>(title.Length())), tags).find(Characters(name)) ==
        std::u32string::npos)
        std::abort();  // the title shows the name whole
}

// A PDF literal string "( ... )" from `at` on, its escapes undone.
std::string LiteralString(const std::string& pdf, size_t at)
{
    std::string text;
    int depth = 0;
    for (size_t i = at; i < pdf.size(); ++i) {
        const char c = pdf[i];
        if (c == '\\' && i + 1 < pdf.size()) {
            const char e = pdf[++i];
            if (e >= '0' && e <= '7') {
                int value = e - '0';
                for (int digits = 1; digits < 3 && i + 1 < pdf.size() && pdf[i + 1] >= '0' && pdf[i + 1] <= '7';
                     ++digits)
                    value = value * 8 + (pdf[++i] - '0');
                text += static_cast<char>(value);
            } else {
                const std::string_view from = "nrtbf", to = "\n\r\t\b\f";
                const size_t k = from.find(e);
                text += k != std::string_view::npos ? to[k] : e;
            }
        } else if (c == '(') {
            if (depth++ > 0)
                text += c;
        } else if (c == ')') {
            if (--depth == 0)
                return text;
            text += c;
        } else {
            text += c;
        }
    }
    std::abort();  // a string that never closes
}

// The UTF-8 of a PDF text string: UTF-16 with its byte order mark, or bytes
// that are ASCII here.
std::string TextString(const std::string& bytes)
{
    if (bytes.size() < 2 || static_cast<uint8_t>(bytes[0]) != 0xFE || static_cast<uint8_t>(bytes[1]) != 0xFF)
        return bytes;
    std::u32string codes;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        char32_t unit = static_cast<uint8_t>(bytes[i]) << 8 | static_cast<uint8_t>(bytes[i + 1]);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
            const char32_t low = static_cast<uint8_t>(bytes[i + 2]) << 8 | static_cast<uint8_t>(bytes[i + 3]);
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        codes += unit;
    }
    std::string utf8;
    for (char32_t code : codes) {
        if (code < 0x80) {
            utf8 += static_cast<char>(code);
        } else if (code < 0x800) {
            utf8 += static_cast<char>(0xC0 | code >> 6);
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            utf8 += static_cast<char>(0xE0 | code >> 12);
            utf8 += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | code >> 18);
            utf8 += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            utf8 += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return utf8;
}

void CheckPdfTitle(std::string_view name)
{
    std::string pdf;
    {
        platform::PdfDocument document(
            [&pdf](const unsigned char* data, size_t size) {
                pdf.append(reinterpret_cast<const char*>(data), size);
                return true;
            },
            612, 792, 72, std::string(name), 0);
        const uint32_t pixel = 0xFFFFFFFFu;
        if (!document.StartPage() || !document.DrawImage(0, 0, 1, 1, &pixel, 1, 1, 1) || !document.Finish())
            std::abort();  // a title never stops a document
    }
    if (pdf.compare(0, 5, "%PDF-") != 0 || pdf.find("%%EOF") == std::string::npos)
        std::abort();
    // An empty title is not written.
    const std::string_view title = name;
    const size_t key = pdf.find("/Title");
    if (key == std::string::npos)
        return;  // kept in a compressed object stream, or none
    size_t at = key + 6;
    while (at < pdf.size() && pdf[at] == ' ')
        ++at;
    std::string decoded;
    if (at < pdf.size() && pdf[at] == '(') {
        decoded = TextString(LiteralString(pdf, at));
    } else if (at < pdf.size() && pdf[at] == '<') {
        std::string bytes;
        for (size_t i = at + 1; i + 1 < pdf.size() && pdf[i] != '>'; i += 2)
            bytes += static_cast<char>(std::stoi(pdf.substr(i, 2), nullptr, 16));
        decoded = TextString(bytes);
    } else {
        std::abort();  // a title that is no string
    }
    if (decoded != platform::Cp1252ToUtf8(title))
        std::abort();
}

void CheckCertificate(Stage& stage, uint8_t choice, std::string_view name)
{
    if (stage.dialog == nullptr)
        return;
    CUserProfile& profile = stage.screen.Doc().GetProfile();
    profile.SetName(TSharedString(name.data(), static_cast<int>(name.size())));
    profile.SetSpanish((choice & 8) != 0);
    TMessage press(kButtonPress, SelectCertificate::GetRadioName(choice % SelectCertificate::kDesignCount));
    stage.dialog->OnMessage(press);
    std::unique_ptr<PrintCertificate> window = stage.dialog->MakePrintWindow();
    window->FillPage();
    if (TWindow* page = window->FindChild("PrintCertificate", -1))
        RenderWindowToTexture(page, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<Stage>& stage = TheStage();
    if (data == nullptr) {
        stage.reset();  // the end of a run: the harness's folders go
        return 0;
    }
    if (!stage)
        stage = std::make_unique<Stage>();
    fuzz_support::TakeDownAtExit([] { TheStage().reset(); });
    if (size == 0)
        return 0;
    // A name is program text: it ends at a zero byte.
    std::string_view name(reinterpret_cast<const char*>(data + 1), size - 1);
    name = name.substr(0, name.find('\0'));
    CheckEscaping(name);
    CheckReportTitle(name);
    CheckPdfTitle(name);
    CheckCertificate(*stage, data[0], name);
    return 0;
}
