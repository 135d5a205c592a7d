/*
 * A file picker window and the one program-wide browse state behind it. Show records the caller,
 * completion, kind and argument and opens the dialog's script. The dialog lists either the roots
 * or the current folder, orders the listing into m_shown (way up and roots, then folders, then
 * accepted files) and fills six rows from m_firstVisible. OnMessage turns clicks into a highlight
 * or into Activate. A file pick stores name, folder and path, closes the layer, then calls the
 * completion only while the caller is still in the window tree. Every OS name is turned into
 * mark-up through NamePieces, which the path label also uses to trim its start.
 */
#include "screens/app/file_browser.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "framework/platform.h"
#include "framework/string_table.h"
#include "platform/folders.h"
#include "platform/text_encoding.h"
#include "render/texture.h"
#include "screens/app/command_queue.h"
#include "screens/app/screen_helpers.h"
#include "screens/lesson/ktext.h"
#include "ui/button.h"
#include "ui/image.h"
#include "ui/lua_binding.h"
#include "ui/message.h"
#include "ui/modal_window.h"
#include "ui/slider.h"
#include "ui/text.h"
#include "ui/window_manager.h"
#include "ui/window_script_host.h"

namespace {

// The result of the last browse and what the next one reports to: one set
// for the whole program.
struct TBrowseState {
    // Set only by Activate on a file pick. ClearResult empties it at each Show and each new
    // dialog, and BrowseCancel resets chosen.
    bool chosen = false;
    TSharedString chosenName;
    TSharedString chosenFolder;
    TSharedString chosenPath;
    // Refresh reads this through Browse(), so a dialog lists the kind of the latest Show. An
    // unknown kind lists folders only, because AcceptsFile returns false for it.
    int32_t kind = FileBrowserDialog::kBrowseAllFiles;
    // The caller by address and id: it is called only while a window of
    // both still exists.
    TWindow* caller = nullptr;
    int32_t callerId = 0;
    // Null means a pick calls nothing back. The argument is handed back unchanged.
    TBrowseCompletion completion = nullptr;
    int32_t argument = 0;
};

TBrowseState& Browse()
{
    // A function-local static: built on first use and shared by every dialog and every static
    // call.
    static TBrowseState state;
    return state;
}

void ClearResult()
{
    TBrowseState& state = Browse();
    state.chosen = false;
    state.chosenName = TSharedString();
    state.chosenFolder = TSharedString();
    state.chosenPath = TSharedString();
}

// Depth-first search of the tree. Matching the id as well as the address keeps a different window
// that now sits at the same address from counting.
bool Contains(TWindow* window, const TWindow* wanted, int32_t id)
{
    if (window == wanted && window->GetId() == id)
        return true;
    for (TWindow* child : window->GetChildren())
        if (Contains(child, wanted, id))
            return true;
    return false;
}

// The window still exists somewhere in the window tree.
bool IsLiveWindow(const TWindow* wanted, int32_t id)
{
    TWindowManager* manager = GetWindowManager();
    if (manager == nullptr || wanted == nullptr)
        return false;
    // Every layer hangs below the one under it: the bottom one holds them all.
    const std::vector<TModalWindow*> layers = manager->GetModalStack();
    return !layers.empty() && Contains(layers.back(), wanted, id);
}

bool IsDotName(const TSharedString& name)
{
    // Refresh drops these always, even with hidden names shown; the up entry stands in for "..".
    return name == TSharedString(".") || name == TSharedString("..");
}

// A name the system's file managers hide unless asked: one that begins with
// a dot.
bool IsHiddenName(const TSharedString& name)
{
    return !name.IsEmpty() && name.CharAt(0) == '.';
}

template <class T> T* FindAs(TWindow* parent, const char* name)
{
    // Null when the parent is null, nothing of that name exists, or the window found is of another
    // class, so callers check only the result.
    TWindow* found = parent != nullptr ? parent->FindChild(name, -1) : nullptr;
    return found != nullptr && found->IsKindOf(T::GetClassId()) ? static_cast<T*>(found) : nullptr;
}

// The mark-up of each character of an OS name: where each begins, and the
// end of the mark-up last.
struct TMarkupPieces {
    std::string markup;
    std::vector<size_t> starts;

    // starts holds one more offset than there are characters (the end of the mark-up), so an empty
    // name gives starts {0} and a Count of 0.
    size_t Count() const { return starts.size() - 1; }
};

TMarkupPieces NamePieces(const TSharedString& name)
{
    const std::string_view bytes(name.CStr(), static_cast<size_t>(name.Length()));
    TMarkupPieces pieces;
    // A guess at the growth from escapes and three-byte replacement characters; reserve only
    // spares reallocations.
    pieces.markup.reserve(bytes.size() + bytes.size() / 8);
    pieces.starts.reserve(bytes.size() + 1);
    size_t pos = 0;
    while (pos < bytes.size()) {
        // The start is taken before any escape, so trimming at a start never splits an escape from
        // its character.
        pieces.starts.push_back(pieces.markup.size());
        char32_t code = 0;
        // The loop relies on DecodeUtf8 moving pos on even over a malformed byte. Example: the
        // bytes "a", 0x01 give "a" then U+FFFD, because 0x01 is below 0x20; C1 codes 0x7F to 0x9F
        // are replaced the same way.
        if (!platform::DecodeUtf8(bytes, pos, code) || code < 0x20 || (code >= 0x7F && code < 0xA0))
            code = 0xFFFD;
        // Example: "a<b" becomes "a\<b", and a backslash is doubled, so the mark-up shows the name
        // literally.
        if (code == '\\' || code == '<')
            pieces.markup += '\\';
        platform::AppendUtf8(pieces.markup, code);
    }
    // The closing offset lets ShowPath keep the last k characters as the mark-up from
    // starts[Count() - k] on.
    pieces.starts.push_back(pieces.markup.size());
    return pieces;
}

TSharedString ToText(std::string_view bytes)
{
    return TSharedString(bytes.data(), static_cast<int>(bytes.size()));
}

int TextHeight(const TText& text)
{
    const TRect bounds = text.GetTextBounds();
    return bounds.bottom - bounds.top;
}

}  // namespace

// --- The browse ---------------------------------------------------------------

void FileBrowserDialog::Show(TWindow* caller, TBrowseCompletion completion, int32_t kind, int32_t argument)
{
    // Cleared before anything else, so WasFileChosen reads false until this browse picks a file.
    ClearResult();
    TBrowseState& state = Browse();
    state.caller = caller;
    // Kept with the address, so IsLiveWindow can tell the caller from a later window at the same
    // address.
    state.callerId = caller != nullptr ? caller->GetId() : 0;
    state.completion = completion;
    state.kind = kind;
    state.argument = argument;
    // DoModal waits for the layer to close, which only the main script's
    // coroutine can do. While it sleeps, the text runs in it at once, in the
    // caller's context; while it runs (a call from a script) it opens the
    // dialog at its next turn. So it does while a layer lies over the
    // caller's (a chooser whose choice asked for the file, and whose close
    // is still on its way): the close would otherwise take the browser.
    static const char kOpen[] = "DoModal(\"scripts/filebrowser.lua\");";
    TWindowManager* manager = GetWindowManager();
    const TWindowScriptBase* script = manager != nullptr ? manager->GetScript() : nullptr;
    if (script != nullptr && script->TakesCommands() && IsInTopLayer(caller))
        manager->DoWindowLuaString(caller != nullptr ? caller : manager->GetTopModal(), kOpen);
    else
        QueueLuaCommand(kOpen);
}

bool FileBrowserDialog::IsInTopLayer(const TWindow* window)
{
    TWindowManager* manager = GetWindowManager();
    const TWindow* top = manager != nullptr ? manager->GetTopModal() : nullptr;
    // Without a window or a top layer there is nothing to compare, so a null caller counts as on
    // top.
    if (window == nullptr || top == nullptr)
        return true;
    // True when the top layer is the window itself or any of its ancestors.
    for (const TWindow* at = window; at != nullptr; at = at->GetParent()) {
        if (at == top)
            return true;
    }
    return false;
}

bool FileBrowserDialog::WasFileChosen()
{
    return Browse().chosen;
}

TSharedString FileBrowserDialog::GetSelectedPath()
{
    return Browse().chosenPath;
}

TSharedString FileBrowserDialog::GetSelectedName()
{
    const TSharedString& name = Browse().chosenName;
    const std::string_view bytes(name.CStr(), static_cast<size_t>(name.Length()));
    std::string text;
    size_t pos = 0;
    while (pos < bytes.size()) {
        char32_t code = 0;
        // Each character becomes the single byte UnicodeToCp1252 gives. A malformed sequence (-1),
        // or any result of zero or less, gives one "?", so the text has one byte per decoded
        // character.
        const int byte = platform::DecodeUtf8(bytes, pos, code) ? platform::UnicodeToCp1252(code) : -1;
        text += byte > 0 ? static_cast<char>(byte) : '?';
    }
    return ToText(text);
}

int32_t FileBrowserDialog::GetBrowseKind()
{
    return Browse().kind;
}

bool FileBrowserDialog::AcceptsFile(int32_t kind, const TSharedString& name)
{
    const TSharedString extension = GetFileExtension(name);
    switch (kind) {
    // Accepts even names without an extension.
    case kBrowseAllFiles:
        return true;
    case kBrowseLessonFiles:
        return extension == TSharedString("mcq");
    case kBrowseDocuments:
        return extension == TSharedString("txt") || extension == TSharedString("docx");
    case kBrowseMusic:
        return extension == TSharedString("mp3") || extension == TSharedString("ogg");
    default:
        return false;
    }
}

TSharedString FileBrowserDialog::NameToMarkup(const TSharedString& name)
{
    return ToText(NamePieces(name).markup);
}

// --- The window ---------------------------------------------------------------

FileBrowserDialog::FileBrowserDialog()
{
    // Also cleared here, so a dialog opened by a script without Show starts with nothing chosen.
    ClearResult();
    TWindowManager* manager = GetWindowManager();
    TWindowScriptHost* host = manager != nullptr ? manager->GetScriptHost() : nullptr;
    lua_State* L = host != nullptr ? host->GetLuaState() : nullptr;
    // Without a Lua state the three functions stay unbound, but PostInit still builds the listing.
    if (L == nullptr)
        return;
    BindMember(L, "UpOneFolder", this, m_lifetime, &FileBrowserDialog::UpOneFolder);
    BindMember(L, "BrowseOK", this, m_lifetime, &FileBrowserDialog::BrowseOK);
    BindMember(L, "BrowseCancel", this, m_lifetime, &FileBrowserDialog::BrowseCancel);
}

FileBrowserDialog::~FileBrowserDialog() = default;

std::unique_ptr<TWindow> FileBrowserDialog::Create()
{
    return std::make_unique<FileBrowserDialog>();
}

TClassId FileBrowserDialog::GetClassId()
{
    // The address of Create serves as an id that differs for each class without a registry.
    return reinterpret_cast<TClassId>(&FileBrowserDialog::Create);
}

const char* FileBrowserDialog::GetClassName() const
{
    return "FileBrowserDialog";
}

bool FileBrowserDialog::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

void FileBrowserDialog::PostInit(const TStyleLookup& style)
{
    m_upIcon = TTexture::Get("ui/back_arrow");
    m_folderIcon = TTexture::Get("ui/folder2");
    m_rootIcon = TTexture::Get("ui/disk");
    m_slider = FindAs<TSlider>(this, "sliderContent");
    m_scrollLock = FindChild("ScrollLock", -1);
    m_pathText = FindAs<TText>(this, "fullPathText");
    for (int i = 0; i < kRowCount; ++i) {
        // Looks for the names "btn_file0" to "btn_file5". A missing row button leaves its label
        // and picture null too, since FindAs takes a null parent.
        TButton* button = CastToButton(FindChild(TSharedString::Format("btn_file%d", i), -1));
        m_rowButtons[i] = button;
        m_rowTexts[i] = FindAs<KText>(button, "txt");
        m_rowImages[i] = FindAs<TImage>(button, "img");
    }
    m_showHiddenButton = CastToButton(FindChild("btn_hidden", -1));
    if (m_showHiddenButton != nullptr)
        m_showHiddenButton->SetToggleState(m_showHidden);
    // Every browse starts where the user keeps documents (not in the
    // program's own folders); without such a folder, at the roots.
    m_currentFolder = ToText(platform::DocumentsFolder());
    // An empty documents folder starts the browse at the roots.
    m_atRoots = m_currentFolder.IsEmpty();
    if (!m_atRoots)
        m_currentFolder = EnsureTrailingSeparator(m_currentFolder);
    // The roots are read before Refresh, which lists them when m_atRoots is set.
    ListDrives();
    Refresh();
    TWindow::PostInit(style);
}

bool FileBrowserDialog::OnMessage(TMessage& message)
{
    if (message.GetType() == kSliderSet) {
        if (m_slider == nullptr)
            return false;
        const int range = ScrollRange();
        // Maps the slider's 0..1 to a first row, rounded. Example: 10 shown entries give range 4,
        // and 0.6 gives 2.4 + 0.5, truncated to 2. The clamp covers values outside 0..1, and false
        // keeps the slider from being set back while it is dragged.
        const int first = static_cast<int>(m_slider->GetValue() * static_cast<float>(range) + 0.5f);
        ShowList(std::clamp(first, 0, range), false);
        return false;
    }
    if (message.GetType() != kButtonPress)
        return false;
    const TSharedString& name = message.GetName();
    if (name == TSharedString("btn_scrollDown")) {
        Scroll(1);
        return false;
    }
    if (name == TSharedString("btn_scrollUp")) {
        Scroll(-1);
        return false;
    }
    if (name == TSharedString("btn_start")) {
        // With nothing highlighted, "btn_start" does nothing.
        if (m_highlighted == nullptr)
            return false;
        BrowseOK();
        return true;
    }
    if (name == TSharedString("btn_hidden")) {
        // The toggle has already changed its state when the press arrives; without the button the
        // setting simply flips.
        ShowHiddenEntries(m_showHiddenButton != nullptr ? m_showHiddenButton->IsChecked() : !m_showHidden);
        return true;
    }
    const int row = RowOfButtonName(name, "btn_file", kRowCount);
    // Any name that is not a row button ends here.
    if (row < 0)
        return false;
    TButton* button = m_rowButtons[row];
    FileBrowserEntry* entry = m_rowEntries[row];
    // A second press on the same row button counts as a double click. ShowList forgets the first
    // click, so scrolling between the two clicks starts over.
    if (button != nullptr && button == m_lastClickedRow) {
        // The second click: the list the entry opens starts with no row
        // clicked, so the next single click there only highlights.
        m_highlighted = nullptr;
        m_lastClickedRow = nullptr;
        Activate(entry);
    } else {
        m_highlighted = entry;
        m_lastClickedRow = button;
    }
    return true;
}

// --- Lua functions ------------------------------------------------------------

void FileBrowserDialog::UpOneFolder()
{
    FreeEntries();
    // At the roots there is nothing above, and the roots are listed again.
    if (!m_atRoots) {
        TSharedString folder = m_currentFolder;
        int end = folder.Length();
        // Trailing slashes are skipped before the search. Example: "/usr/share/" finds the slash
        // at index 4 and becomes "/usr/"; "C:/" leaves "C:", which has no slash, so the roots are
        // shown.
        while (end > 0 && folder.CharAt(end - 1) == '/')
            --end;
        const int slash = end > 0 ? folder.Substring(0, end).FindChar('/', TSharedString::kBackwards) : -1;
        if (slash < 0)
            m_atRoots = true;  // from "/" (or a path without a folder above)
        else
            m_currentFolder = folder.Substring(0, slash + 1);
    }
    Refresh();
}

void FileBrowserDialog::BrowseOK()
{
    FileBrowserEntry* entry = m_highlighted;
    // Cleared first: Activate may free the listing this pointer points into.
    m_highlighted = nullptr;
    Activate(entry);
}

void FileBrowserDialog::BrowseCancel()
{
    // Nothing is stored and the completion is not called.
    Browse().chosen = false;
    Close();
}

// --- Steps --------------------------------------------------------------------

void FileBrowserDialog::ListDrives()
{
    m_roots.clear();
    // Read once per dialog in PostInit; every Refresh at the roots reuses m_roots.
    for (const std::string& root : platform::RootFolders(platform::CurrentRootSources(), platform::IsFolder))
        m_roots.push_back(ToText(root));
}

void FileBrowserDialog::Refresh()
{
    // No pointer into the old listing survives the rebuild.
    FreeEntries();
    if (m_atRoots) {
        ShowPath(TSharedString());
        for (const TSharedString& root : m_roots) {
            auto entry = std::make_unique<FileBrowserEntry>();
            entry->kind = FileBrowserEntry::Kind::kRoot;
            entry->name = root;
            m_entries.push_back(std::move(entry));
        }
    } else {
        ShowPath(m_currentFolder);
        AddUpEntry();
        // A folder that cannot be read keeps only the way up.
        ZLocalFileSystem::Get().ListDirectory(m_currentFolder + "*", m_entries, m_listedCount);
    }

    // The way up and the roots, then the folders, then the files of the kind.
    const int32_t kind = Browse().kind;
    // Three passes keep the listing's own order within each group. Example: [up, b.txt, docs,
    // a.mp3] with kBrowseDocuments shows up, docs, b.txt.
    for (int pass = 0; pass < 3; ++pass) {
        for (const std::unique_ptr<FileBrowserEntry>& entry : m_entries) {
            bool shown = false;
            switch (entry->kind) {
            case FileBrowserEntry::Kind::kUp:
            case FileBrowserEntry::Kind::kRoot:
                shown = pass == 0;
                break;
            case FileBrowserEntry::Kind::kFolder:
                shown = pass == 1 && !IsDotName(entry->name) && (m_showHidden || !IsHiddenName(entry->name));
                break;
            case FileBrowserEntry::Kind::kFile:
                // Files that AcceptsFile rejects are never shown, whatever m_showHidden says.
                shown = pass == 2 && AcceptsFile(kind, entry->name) && (m_showHidden || !IsHiddenName(entry->name));
                break;
            }
            if (shown)
                m_shown.push_back(entry.get());
        }
    }
    ShowList(0, true);
}

void FileBrowserDialog::ShowHiddenEntries(bool shown)
{
    m_showHidden = shown;
    if (m_showHiddenButton != nullptr)
        m_showHiddenButton->SetToggleState(shown);
    Refresh();
}

void FileBrowserDialog::Scroll(int delta)
{
    // Example: 8 shown entries give range 2, so at 2 a further scroll down stays at 2.
    const int first = std::clamp(m_firstVisible + delta, 0, ScrollRange());
    ShowList(first, true);
}

void FileBrowserDialog::Activate(FileBrowserEntry* entry)
{
    if (entry == nullptr)
        return;
    // The entry goes with the listing it belongs to: what it says is taken first.
    const TSharedString name = entry->name;
    switch (entry->kind) {
    case FileBrowserEntry::Kind::kUp:
        UpOneFolder();
        return;
    case FileBrowserEntry::Kind::kRoot:
        m_currentFolder = EnsureTrailingSeparator(name);
        m_atRoots = false;
        Refresh();
        return;
    case FileBrowserEntry::Kind::kFolder:
        // The inner call keeps the name from merging with the folder; the outer one keeps the rule
        // that the current folder ends in a separator.
        m_currentFolder = EnsureTrailingSeparator(EnsureTrailingSeparator(m_currentFolder) + name);
        Refresh();
        return;
    case FileBrowserEntry::Kind::kFile:
        break;
    }
    // The result is stored before Close and the completion, so the completion can read it through
    // WasFileChosen and GetSelectedPath.
    TBrowseState& state = Browse();
    state.chosen = true;
    state.chosenName = name;
    state.chosenFolder = m_currentFolder;
    state.chosenPath = m_currentFolder + name;
    Close();
    // The caller is called only while a window with its address and id is still in the window
    // tree.
    if (state.completion != nullptr && IsLiveWindow(state.caller, state.callerId))
        state.completion(state.caller, state.argument);
}

// --- Helpers ------------------------------------------------------------------

FileBrowserEntry* FileBrowserDialog::GetRowEntry(int row) const
{
    return row >= 0 && row < kRowCount ? m_rowEntries[row] : nullptr;
}

void FileBrowserDialog::FreeEntries()
{
    // Everything that points into the listing goes with it.
    m_highlighted = nullptr;
    m_lastClickedRow = nullptr;
    m_shown.clear();
    m_rowEntries.fill(nullptr);
    m_entries.clear();
    m_listedCount = 0;
}

void FileBrowserDialog::AddUpEntry()
{
    auto entry = std::make_unique<FileBrowserEntry>();
    entry->kind = FileBrowserEntry::Kind::kUp;
    if (TStringTable* table = TPlatform::Get() != nullptr ? TPlatform::Get()->GetStringTable() : nullptr)
        entry->name = table->GetString("browser_upfolder");
    m_entries.push_back(std::move(entry));
}

void FileBrowserDialog::ShowList(int first, bool updateSlider)
{
    for (int i = 0; i < kRowCount; ++i) {
        const size_t at = static_cast<size_t>(first) + static_cast<size_t>(i);
        // Rows past the end of m_shown, or all rows when first is negative, get no entry and are
        // hidden.
        SetRow(first >= 0 && at < m_shown.size() ? m_shown[at] : nullptr, i);
    }
    m_firstVisible = first;
    for (TButton* button : m_rowButtons)
        if (button != nullptr)
            button->SetToggleState(false);
    // Any first click is forgotten once the rows change.
    m_lastClickedRow = nullptr;
    if (!updateSlider)
        return;
    const int range = ScrollRange();
    // The slider and its lock are visible only when some entries do not fit.
    const uint32_t flags = range > 0 ? static_cast<uint32_t>(kWindowVisible) : 0u;
    if (m_slider != nullptr)
        m_slider->SetFlags(flags);
    if (m_scrollLock != nullptr)
        m_scrollLock->SetFlags(flags);
    if (range > 0 && m_slider != nullptr)
        m_slider->SetValue(static_cast<float>(first) / static_cast<float>(range), true);
}

void FileBrowserDialog::SetRow(FileBrowserEntry* entry, int row)
{
    m_rowEntries[row] = entry;
    if (TButton* button = m_rowButtons[row])
        button->SetFlags(entry != nullptr ? static_cast<uint32_t>(kWindowVisible) : 0u);
    if (KText* text = m_rowTexts[row]) {
        TSharedString label;
        if (entry != nullptr)
            label = entry->kind == FileBrowserEntry::Kind::kUp ? entry->name : NameToMarkup(entry->name);
        text->SetText(label);
    }
    if (TImage* image = m_rowImages[row]) {
        std::shared_ptr<TTexture> icon;
        if (entry != nullptr) {
            switch (entry->kind) {
            case FileBrowserEntry::Kind::kUp:
                icon = m_upIcon;
                break;
            case FileBrowserEntry::Kind::kRoot:
                icon = m_rootIcon;
                break;
            case FileBrowserEntry::Kind::kFolder:
                icon = m_folderIcon;
                break;
            // Files show no picture: the icon stays null.
            case FileBrowserEntry::Kind::kFile:
                break;
            }
        }
        image->SetImage(icon, 1.0f);
    }
}

void FileBrowserDialog::ShowPath(const TSharedString& folder)
{
    if (m_pathText == nullptr)
        return;
    const TMarkupPieces pieces = NamePieces(folder);
    m_pathText->SetText(ToText(pieces.markup));
    // A path that lays out within the height keeps every character.
    if (TextHeight(*m_pathText) <= kPathLabelHeight)
        return;
    // ".." and the last `kept` characters.
    const size_t count = pieces.Count();
    const auto fits = [&](size_t kept) {
        // kept never exceeds count, so the index stays inside starts.
        const size_t from = pieces.starts[count - kept];
        m_pathText->SetText(".." + ToText(std::string_view(pieces.markup).substr(from)));
        return TextHeight(*m_pathText) <= kPathLabelHeight;
    };
    // Grows what is kept from the end until it no longer fits, then bisects:
    // a long path costs a few short layouts, never one per character.
    size_t fitting = 0;  // ".." alone is shown even when it does not fit
    size_t tooMany = count;
    // Example: with 100 characters, 16, 32 and 64 fit and 128 is not below 100, so bisection runs
    // between 64 and 100. If 32 failed instead, it would run between 16 and 32. With fewer than 16
    // characters, bisection runs from 0.
    for (size_t kept = 16; kept < tooMany; kept *= 2) {
        if (!fits(kept)) {
            tooMany = kept;
            break;
        }
        fitting = kept;
    }
    while (tooMany - fitting > 1) {
        const size_t middle = fitting + (tooMany - fitting) / 2;
        if (fits(middle))
            fitting = middle;
        else
            tooMany = middle;
    }
    // The last probe may have failed, so the label is set again to the longest ending that fit.
    fits(fitting);
}

int FileBrowserDialog::ScrollRange() const
{
    // Example: 9 shown entries and 6 rows give 3.
    return std::max(static_cast<int>(m_shown.size()) - kRowCount, 0);
}

void FileBrowserDialog::Close()
{
    TModalWindow* layer = GetModalParent();
    TWindowManager* manager = GetWindowManager();
    // Without a layer or a window manager nothing is closed.
    if (layer != nullptr && manager != nullptr)
        manager->DoPopModal(layer->GetIdText());
}
