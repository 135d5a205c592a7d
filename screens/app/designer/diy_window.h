// DiyWindow: the custom lesson designer (window type "DiyWindow", built by
// "scripts/diywindow.lua", which the custom lesson list opens with DoModal
// after setting the where-from code "FROMDOITYOURSELF"). It holds the lesson
// being edited and keeps the screen's settings controls in step with it:
// five sliders (time limit, error limit, word count, speed goal, accuracy
// goal) with their value and end labels, the environment the lesson is
// played in (the lesson screen, a speed test or a game), the kind of text it
// is made of and its format, and a preview of its text. The two choosers
// ("scripts/textwindow.lua", "scripts/environmentwindow.lua", and their
// ten-key forms "...nums.lua") open over it as dialogs and mark the current
// choice through GetCurrentText and GetCurrentEnvironment.
//
// Edits change only the designer's fields; StoreToRecord writes them into the
// lesson record (before a save or a launch), LoadFromRecord reads a record
// back. The lesson list, the lesson files and the launch work on the same
// object (diy_window_lessons.cpp).
//
// Sliders: a value maps to the position (value - minimum) / range, clamped
// to 0..1, and a position back to the nearest whole value. When the user
// moves a slider only that slider's setting is read back, so a value a slider
// cannot show (a lesson file's 20 minutes) stays as it is until that very
// slider is moved.
//
// Controls: the designer's dialog is the top layer when the window is made;
// most controls are looked up in it, a few in the designer itself, at all
// depths, when the window is finished. A control that is missing or of
// another kind is null, and what would use it is skipped.
//
// Lua functions (bound to the designer, held weakly; a later screen that
// binds a name replaces it): SetWelcomeName, ChangeText, ChangeEnvironment,
// SetFormat, GetMenu, GetToSave, ChangeTextWindow, ChangeEnvironmentWindow,
// ResetQuitFlag, GetCurrentText, GetCurrentEnvironment, DisplayFormat,
// DisplayTextPreview; and for the lesson list New, Save, Delete, Cancel.
//
// The lesson list (diy_window_lessons.cpp): the catalogue "user:custom/dir.LST"
// read whole (all lessons) and for the user's typing mode (shown lessons),
// both sorted by name; 19 rows show the shown lessons from `first visible`
// on. Clicking another lesson while the edited one has unsaved changes only
// records a pending switch: the script asks whether to save, and its answer
// comes back as the close message "save" ("yes" discards the edits, the
// script then calls Cancel; anything else saves them into the pending
// lesson, then shows the clicked one). Lesson files are "user:custom/<n>.mcq",
// numbered by the global prefs key "DiyCounter" from 30000; a number whose
// file or catalogue entry exists already is passed over.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "framework/lifetime.h"
#include "framework/shared_string.h"
#include "ui/window.h"

class CLessonRecord;
class Content;
class TButton;
class TImage;
class TSlider;
class TText;
class TTextEdit;

class DiyWindow : public TWindow {
public:
    // --- Formats ---
    enum : int32_t {
        kFormatStandard = 0,
        kFormatDictation = 1,
        kFormatTranscription = 2,
        kFormatSpeed = 3,
    };
    struct Format {
        const char* name;
        int32_t value;
        bool transcription;  // lesson flag 5 of the stored record
        bool dictation;      // lesson flag 6
    };
    static const Format kFormats[4];

    // --- Environments: the lesson type, and the format that goes with it ---
    struct Environment {
        const char* name;  // what ChangeEnvironment takes and GetCurrentEnvironment gives
        int32_t lessonType;
        int32_t format;
        const char* label;  // the string-table text DisplayFormat shows
    };
    static const Environment kEnvironments[18];
    // Lesson types that make a stored lesson stop on errors.
    static constexpr int32_t kStopOnErrorTypes[] = {4, 12, 13, 14};
    static constexpr int32_t kStandardLessonType = 3;
    static constexpr int32_t kSpeedLessonType = 11;

    // --- Text kinds: the content source of the lesson ---
    struct TextKind {
        const char* name;  // what ChangeText takes and GetCurrentText gives
        int32_t source;
    };
    static const TextKind kTextKinds[17];
    // Text from a file: not a source of its own until the import is done.
    static constexpr const char* kImportKind = "import";
    static constexpr int32_t kImportSource = 46;
    // The source flag after a text kind was chosen, and after an import.
    static constexpr int32_t kSourceFlagKind = 0x1000;
    static constexpr int32_t kSourceFlagImport = 0x8000;
    // The message ChangeText ("import") posts to the designer.
    static constexpr const char* kImportTextMessage = "importtext";

    // --- The settings and their sliders ---
    enum Setting : int {
        kSettingTime,
        kSettingErrors,
        kSettingWords,
        kSettingSpeed,
        kSettingAccuracy,
        kSettingCount,
    };
    struct SettingControls {
        const char* slider;
        const char* value;
        const char* minimum;
        const char* maximum;
    };
    static const SettingControls kSettingControls[kSettingCount];
    struct Range {
        int32_t minimum;
        int32_t maximum;
    };
    // The speed goal's range on the standard keyboard and on the ten-key pad.
    static constexpr Range kStandardSpeedRange = {25, 120};
    static constexpr Range kTenKeySpeedRange = {80, 400};
    // A value's slider position and a position's value.
    static float PositionOf(int32_t value, Range range);
    static int32_t ValueAt(float position, Range range);

    // --- Other names and numbers ---
    // The template of a new lesson, under the asset folder.
    static constexpr const char* kTemplateFile = "resources/empty.mcq";
    // The most bytes of the lesson text the preview shows.
    static constexpr int32_t kPreviewBytes = 1000;
    static constexpr const char* kMenuName = "LES_MENU";
    // The choosers, each queued for the main script.
    static constexpr const char* kTextChooser =
        "gTempFunction = function()\tDisplayDialog { \"scripts/textwindow.lua\"};end; "
        "table.insert( gCommandQueue,gTempFunction );";
    static constexpr const char* kTenKeyTextChooser =
        "gTempFunction = function()\tDisplayDialog { \"scripts/textwindownums.lua\"};end; "
        "table.insert( gCommandQueue,gTempFunction );";
    static constexpr const char* kEnvironmentChooser =
        "gTempFunction = function()\tDisplayDialog { \"scripts/environmentwindow.lua\"};end; "
        "table.insert( gCommandQueue,gTempFunction );";
    static constexpr const char* kTenKeyEnvironmentChooser =
        "gTempFunction = function()\tDisplayDialog { \"scripts/environmentwindownums.lua\"};end; "
        "table.insert( gCommandQueue,gTempFunction );";

    DiyWindow();
    ~DiyWindow() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // Finds the controls and shows the lesson: labels, slider positions, the
    // editing panel, the environment line and the text preview.
    void PostInit(const TStyleLookup& style) override;
    // A settings slider that the user moved (not while the designer reloads
    // a lesson) sets its value.
    bool OnMessage(TMessage& message) override;

    // --- The lesson and the controls ---
    // Title, content, word count, source, limits, goals, lesson type and the
    // format the record's flags and type give.
    void LoadFromRecord(const CLessonRecord& record);
    // Writes the settings into the designer's lesson record: the title from
    // "txt_title_txt" when it holds text, time in seconds, flag 0 set (never
    // cleared) for the types that stop on errors, the format's flags, and
    // last the lesson type.
    void StoreToRecord();
    void UpdateValueLabels();
    void UpdateRangeLabels();
    // Sets the five sliders without their messages.
    void UpdateSliderPositions();
    // The value of the slider of that name becomes its setting; the edit is
    // marked unsaved. False (nothing changed) for a name that is none of the
    // five sliders.
    bool ReadSliders(const TSharedString& sliderName);
    void SetTitleText();
    // Shows "DiyRightWindow" and "btn_import"; "txt_select" says what to do.
    void ShowEditPanel();
    // Enables or disables the RDisableButton of that name in the designer.
    void EnableButton(const char* name, bool enabled);

    // --- Lua functions ---
    void SetWelcomeName();
    void ChangeText(const TSharedString& kind);
    void ChangeEnvironment(const TSharedString& name);
    void SetFormat(const TSharedString& name);
    TSharedString GetMenu() const { return kMenuName; }
    bool GetToSave() const { return m_unsaved; }
    void ChangeTextWindow();
    void ChangeEnvironmentWindow();
    void ResetQuitFlag() { m_quit = false; }
    // The kind of the lesson's text ("import" after an import, empty for a
    // source no kind names); its toggle "text_<kind>" is set.
    TSharedString GetCurrentText();
    // The environment of the lesson type ("standard" for a type none names);
    // its toggle "environment_<name>" is set.
    TSharedString GetCurrentEnvironment();
    // The environment line: the environment's name, or the speed test's.
    bool DisplayFormat();
    // The first 1000 bytes of the lesson's text as the lesson will be
    // prepared (a copy of the record becomes the user's current lesson).
    bool DisplayTextPreview();

    // --- The lesson list (diy_window_lessons.cpp) ---
    using Entry = std::shared_ptr<Content>;
    static constexpr int kRowCount = 19;
    static constexpr int32_t kFirstFileNumber = 30000;
    static constexpr const char* kCounterKey = "DiyCounter";
    static constexpr const char* kRowPrefix = "btn_file";
    // Reads the catalogue twice (every lesson; the user's mode's) and shows
    // the list from its start.
    void LoadLessonList();
    void ShowList(const std::vector<Entry>& list, int32_t first, bool updateSlider);
    // Moves the list by rows ("btn_scrollDown" +1, "btn_scrollUp" -1), kept
    // within the list.
    void Scroll(int32_t delta);
    // The list slider at a position from 0 to 1.
    void ScrollToPosition(float position);
    void SetRow(const Entry& entry, int row);
    void ClearRowToggles();
    // Shows the row holding this very entry as chosen.
    void HighlightRow(const Entry& entry);
    void SelectLesson(const Entry& entry);
    void LoadSelectedLesson();
    // LoadSelectedLesson, then every control shows the lesson.
    void ShowSelectedLesson();
    // Every control shows the lesson of the fields.
    void ShowFields();
    // The template of a new lesson into the record and the fields; false
    // (the defaults kept) when it cannot be read.
    bool LoadTemplate();
    // Nothing selected: the controls show the template, and there is nothing
    // to undo, delete or start.
    void ShowTemplate();
    // The question a pending switch queues for the main script
    // ("scripts/diywindow.lua" defines it).
    static constexpr const char* kAskToSave = "AskToSave(); ";
    // A click on "btn_file<k>": false for a name that is no row (k not 0..18).
    bool ClickRow(const TSharedString& name);
    // The answer to the save question of a pending switch.
    void AnswerSaveQuestion(const TSharedString& answer);
    static Entry FindByFileName(const std::vector<Entry>& list, const Entry& entry);
    // Before the first element whose lower-case name is not less (byte by
    // byte, unsigned): a new lesson comes before one of the same name.
    static void InsertSorted(const Entry& entry, std::vector<Entry>& list);
    void AddLesson(const Entry& entry, bool select);
    // Writes the list of the lessons. A failure is told to the learner once
    // until a write works again, or every time with `tellAgain` (a Save the
    // learner asked for); true when it was written.
    bool WriteCatalogue(bool tellAgain = false);
    // The next free lesson file number; the counter is advanced past it and
    // saved at once.
    int32_t TakeFileNumber();

    // "btn_start": the lesson as edited becomes the user's current lesson and
    // is typed in the lesson screen, which returns to the designer.
    static constexpr const char* kLaunchScript = "DoModal(\"scripts/lessonwindow.lua\");";
    void Launch();

    // The file browser's completion: argument 0 imports the chosen lesson
    // file, any other the chosen text.
    static void OnImportChosen(TWindow* caller, int32_t argument);
    // A lesson file (an OS path) becomes a new lesson of the list, selected;
    // a file that cannot be read, or a dictation or transcription lesson, is
    // refused with a message and changes nothing.
    bool ImportLessonFile(const TSharedString& path);
    // The text of a file (an OS path: ".docx" at its end, in any case, is a
    // document, anything else plain text) becomes the lesson's text; a file
    // that gives no text, or too much for a lesson file, changes nothing.
    // The screen is refreshed by the script.
    bool ImportText(const TSharedString& path);

    // --- Lua functions of the lesson list ---
    void New(const TSharedString& title, bool keepEdits);
    void Save(bool quit);
    void Delete();
    void Cancel();

    // --- State ---
    const std::vector<Entry>& GetAllLessons() const { return m_allLessons; }
    const std::vector<Entry>& GetShownLessons() const { return m_shownLessons; }
    const Entry& GetSelection() const { return m_selection; }
    const Entry& GetPendingSelection() const { return m_pendingSelection; }
    const Entry& GetRow(int row) const { return m_rows[static_cast<size_t>(row)]; }
    int32_t GetFirstVisible() const { return m_firstVisible; }
    bool IsUnsaved() const { return m_unsaved; }
    CLessonRecord& GetLesson() { return *m_lesson; }
    // The range of a setting; the speed goal's by the user's typing mode now.
    Range GetRange(Setting setting) const;
    int32_t GetValue(Setting setting) const { return *Field(setting); }
    void SetValue(Setting setting, int32_t value) { *Field(setting) = value; }
    int32_t GetFormat() const { return m_format; }
    int32_t GetLessonType() const { return m_lessonType; }
    int32_t GetPreviousLessonType() const { return m_previousLessonType; }
    int32_t GetSource() const { return m_source; }
    int32_t GetSourceFlag() const { return m_sourceFlag; }
    const TSharedString& GetTitle() const { return m_title; }
    const TSharedString& GetContent() const { return m_content; }
    bool IsQuitSet() const { return m_quit; }
    bool IsUpdating() const { return m_updating; }
    bool IsLessonLoaded() const { return m_lessonLoaded; }
    int32_t GetSettingsMode() const { return m_settingsMode; }
    TWindow* GetDialog() const { return m_dialog; }
    // The number of the 36 controls that were found.
    int CountControls() const;

private:
    int32_t* Field(Setting setting);
    const int32_t* Field(Setting setting) const;
    // The setting of a slider name; kSettingCount for none.
    static Setting SettingOfSlider(std::string_view name);
    // An edit: unsaved changes, and "btn_cancel" enabled.
    void MarkEdited();
    void FindControls();
    // Sets a button named `prefix` + `name` in the dialog to toggled.
    void SetToggle(const char* prefix, const TSharedString& name);
    // Save: true when the edits reached the lesson file.
    bool WriteEdits(bool quit);
    // Queues a chooser for the main script and wakes it.
    void QueueChooser(const char* luaText);

    bool m_quit = false;
    TWindow* m_dialog = nullptr;  // the designer's top layer at construction, not owned
    std::unique_ptr<CLessonRecord> m_lesson;

    // The controls, not owned.
    TWindow* m_rightPanel = nullptr;                  // "DiyRightWindow"
    std::array<TWindow*, 7> m_subWindows{};           // the seven panels, kept
    TText* m_selectText = nullptr;                    // "txt_select"
    TButton* m_importButton = nullptr;                // "btn_import"
    TImage* m_scrollContainer = nullptr;              // "scroll_container"
    TSlider* m_scrollSlider = nullptr;                // "sld_scroll"
    TButton* m_menuButton = nullptr;                  // "btn_diy_menu0"
    TTextEdit* m_titleEdit = nullptr;                 // "txt_title_txt"
    std::array<TSlider*, kSettingCount> m_sliders{};  // by setting
    std::array<TText*, kSettingCount> m_valueLabels{};
    std::array<TText*, kSettingCount> m_minimumLabels{};
    std::array<TText*, kSettingCount> m_maximumLabels{};
    TText* m_environmentText = nullptr;  // "txt_lesson_environment"
    TText* m_previewText = nullptr;      // "txt_text_preview"

    int32_t m_settingsMode = 0;  // the settings' typing mode at construction
    TSharedString m_title;
    bool m_updating = false;
    bool m_unsaved = false;
    // A failure to write the list of the lessons was told, and none has
    // worked since.
    bool m_catalogueFailureTold = false;
    bool m_lessonLoaded = false;
    int32_t m_minutes = 0;
    int32_t m_maxErrors = 255;
    int32_t m_words = 1;
    int32_t m_speedGoal = kStandardSpeedRange.minimum;
    int32_t m_accuracyGoal = 50;
    TSharedString m_content;
    int32_t m_source = 31;
    int32_t m_format = kFormatStandard;
    int32_t m_lessonType = kStandardLessonType;
    int32_t m_previousLessonType = kStandardLessonType;
    int32_t m_sourceFlag = 31;

    // The lesson list.
    Entry m_selection;
    Entry m_pendingSelection;
    std::vector<Entry> m_allLessons;
    std::vector<Entry> m_shownLessons;
    std::array<Entry, kRowCount> m_rows{};
    int32_t m_firstVisible = 0;
    TButton* m_lastClickedRow = nullptr;  // not owned
    TSlider* m_listSlider = nullptr;      // "sliderContent", not owned
    TWindow* m_scrollLock = nullptr;      // "ScrollLock", not owned

    TLifetime m_lifetime;
};
