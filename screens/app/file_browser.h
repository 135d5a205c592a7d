// FileBrowserDialog ("FileBrowserDialog", scripts/filebrowser.lua): the
// program's own file picker. It lists the roots (the folders a user starts
// from), or a folder: the entry that goes up, the sub-folders, then the
// files of the kind asked for, six rows at a time, starting in the user's
// documents folder (else the home folder). Names that begin with a dot are
// left out until the toggle "btn_hidden" shows them. One click on a row
// highlights it; a second click on the same row,
// the button "btn_start" or BrowseOK opens it: a folder is entered, a file is
// picked. A pick closes the dialog and calls the caller back; BrowseCancel
// closes it without a call.
//
// The result of the last browse is kept for the whole program: a caller
// reads WasFileChosen, GetSelectedPath and GetSelectedName in its
// completion function.
//
// The script gives the dialog its windows by name: the rows "btn_file0" to
// "btn_file5" (buttons, each with a label "txt", a KText, and a picture
// "img"), the text "fullPathText" over the list, the slider "sliderContent"
// and the window "ScrollLock" (hidden with the slider while all entries fit),
// the buttons "btn_scrollUp", "btn_scrollDown" and "btn_start", and the
// toggle "btn_hidden".
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/lifetime.h"
#include "framework/shared_string.h"
#include "screens/app/local_file_system.h"
#include "ui/window.h"

class KText;
class TButton;
class TImage;
class TSlider;
class TText;
class TTexture;

// Called with the window that started the browse and the argument it gave.
using TBrowseCompletion = void (*)(TWindow* caller, int32_t argument);

class FileBrowserDialog : public TWindow {
public:
    static constexpr int kRowCount = 6;

    // Which files are listed besides the folders; any other kind lists none.
    enum : int32_t {
        kBrowseAllFiles = 0,
        kBrowseLessonFiles = 1,  // "mcq"
        kBrowseDocuments = 2,    // "txt", "docx"
        kBrowseMusic = 3,        // "mp3", "ogg"
    };

    // The highest a path label may lay out; a longer path loses its start.
    static constexpr int kPathLabelHeight = 30;

    // Clears the result of the last browse and binds the dialog's functions.
    FileBrowserDialog();
    ~FileBrowserDialog() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // Finds the windows of the script, then shows the documents folder.
    void PostInit(const TStyleLookup& style) override;
    bool OnMessage(TMessage& message) override;

    // --- The browse ---
    // Clears the last result, keeps the caller (weakly: a caller closed
    // meanwhile is not called), and opens scripts/filebrowser.lua over the
    // screen: at once while the main script sleeps, else (a script's call,
    // or a layer still over the caller's) at the main script's next turn.
    static void Show(TWindow* caller, TBrowseCompletion completion, int32_t kind, int32_t argument);
    static bool WasFileChosen();
    // The chosen folder followed by the file's name: the OS's exact bytes.
    static TSharedString GetSelectedPath();
    // The file's name as program text (characters the code page lacks are "?").
    static TSharedString GetSelectedName();
    // The browse kind the next dialog lists.
    static int32_t GetBrowseKind();
    // Whether the browse kind lists a file of this name.
    static bool AcceptsFile(int32_t kind, const TSharedString& name);

    // --- Lua functions ---
    // The folder above; from "/" the roots.
    void UpOneFolder();
    // Opens the highlighted entry.
    void BrowseOK();
    // Closes the dialog with nothing chosen.
    void BrowseCancel();

    // --- Steps of the dialog ---
    // Reads the roots of this machine.
    void ListDrives();
    // Lists the current folder (or the roots) again, from the top.
    void Refresh();
    // Moves the rows by `delta` entries, within the list.
    void Scroll(int delta);
    // Lists the names that begin with a dot too, or not, from the top.
    void ShowHiddenEntries(bool shown);
    bool ShowsHiddenEntries() const { return m_showHidden; }
    // Opens an entry: up, a root, a folder, or picks a file.
    void Activate(FileBrowserEntry* entry);

    // --- State ---
    const TSharedString& GetCurrentFolder() const { return m_currentFolder; }
    bool IsAtRoots() const { return m_atRoots; }
    const std::vector<TSharedString>& GetRoots() const { return m_roots; }
    const std::vector<FileBrowserEntry*>& GetShownEntries() const { return m_shown; }
    FileBrowserEntry* GetRowEntry(int row) const;
    FileBrowserEntry* GetHighlighted() const { return m_highlighted; }
    int GetFirstVisible() const { return m_firstVisible; }
    int32_t GetListedCount() const { return m_listedCount; }

    // The mark-up that shows a name of the OS: UTF-8 as it stands, with each
    // byte that is not part of a well-formed character, and each control
    // character, shown as U+FFFD; "\" and "<" escaped.
    static TSharedString NameToMarkup(const TSharedString& name);

private:
    // The window lies in the topmost layer (or there is none to tell).
    static bool IsInTopLayer(const TWindow* window);
    void FreeEntries();
    void AddUpEntry();
    // Shows the list from entry `first` on; with `updateSlider` the slider
    // and its lock follow (shown only when entries are hidden).
    void ShowList(int first, bool updateSlider);
    void SetRow(FileBrowserEntry* entry, int row);
    // "fullPathText" shows the folder, losing whole characters at its start
    // (behind "..") until it lays out within kPathLabelHeight.
    void ShowPath(const TSharedString& folder);
    // Entries hidden below the rows; 0 when all fit.
    int ScrollRange() const;
    // Closes the layer that holds the dialog.
    void Close();

    TSharedString m_currentFolder;
    FileBrowserEntries m_entries;  // the up entry and the listing, or the roots
    int32_t m_listedCount = 0;
    bool m_atRoots = false;
    bool m_showHidden = false;
    std::vector<TSharedString> m_roots;
    FileBrowserEntry* m_highlighted = nullptr;  // in m_entries; cleared with them
    std::vector<FileBrowserEntry*> m_shown;     // in m_entries
    std::array<FileBrowserEntry*, kRowCount> m_rowEntries{};
    int m_firstVisible = 0;
    TButton* m_lastClickedRow = nullptr;

    // Windows of the script, found once (not owned).
    std::array<TButton*, kRowCount> m_rowButtons{};
    std::array<KText*, kRowCount> m_rowTexts{};
    std::array<TImage*, kRowCount> m_rowImages{};
    TText* m_pathText = nullptr;
    TSlider* m_slider = nullptr;
    TWindow* m_scrollLock = nullptr;
    TButton* m_showHiddenButton = nullptr;

    std::shared_ptr<TTexture> m_upIcon;
    std::shared_ptr<TTexture> m_folderIcon;
    std::shared_ptr<TTexture> m_rootIcon;
    TLifetime m_lifetime;
};
