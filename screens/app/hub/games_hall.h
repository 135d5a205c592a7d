// The games hall (scripts/gameshall.lua) and its buttons.
//
// "GamesWindow" holds the hall's preview: the picture "GameImage" (an image
// window), the title "GameTitle" and the description "GameBody" (text
// windows). Its script calls SetLessonType with the lesson-type name of the
// chosen entry before it opens the lesson screen, which hands the stored type
// to its run as the game kind.
//
// "JPreviewButton" is an entry of the hall: pointing at it shows its picture,
// title and description in the window named "GamesWindow" and speaks its
// clip; leaving it puts the resting picture and texts back. Style: the image
// names "previewtexture" and "resttexture", the string-table labels
// "gametitle", "resttitle", "gamebody", "restbody", and the clip "vofile".
//
// "JReportButton" tells the reports screen that the pointer entered or left
// it: the main script runs the screen's HandleRollover(name) or
// HandleUnrollover() on its next turn.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/lifetime.h"
#include "framework/shared_string.h"
#include "ui/button.h"
#include "ui/window.h"

class TImage;
class TText;

class GamesWindow : public TWindow {
public:
    // The name under which the preview buttons look for the hall.
    static constexpr const char* kName = "GamesWindow";
    // The lesson-type names SetLessonType knows and their numbers.
    struct LessonTypeRow {
        const char* name;
        int32_t type;
    };
    static const LessonTypeRow kLessonTypes[15];

    GamesWindow();
    ~GamesWindow() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // Finds "GameImage", "GameTitle" and "GameBody" under the top layer. The
    // window is not fitted to its children.
    void PostInit(const TStyleLookup& style) override;

    // --- Lua functions ---
    void SetWelcomeName();
    // Stores the number of the name for the lesson screen; a name not in the
    // table (case counts) stores nothing.
    void SetLessonType(const TSharedString& name);

    // The number of a lesson-type name; -1 when the table lacks it.
    static int32_t LessonTypeOf(const TSharedString& name);

    // --- What the preview buttons show ---
    // The picture of that name in the image window, at its own size; nothing
    // changes when it does not load.
    void ShowPicture(const TSharedString& name);
    // The title's and the description's mark-up.
    void ShowTexts(const TSharedString& title, const TSharedString& body);
    // Speaks the clip every time; an empty name is silent.
    void PlayPreviewVoice(const TSharedString& clip);

    TImage* GetPreviewImage() const { return m_previewImage; }
    TText* GetTitle() const { return m_title; }
    TText* GetBody() const { return m_body; }

private:
    TImage* m_previewImage = nullptr;
    TText* m_title = nullptr;
    TText* m_body = nullptr;
    TLifetime m_lifetime;
};

class JPreviewButton : public TButton {
public:
    JPreviewButton();
    ~JPreviewButton() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // The button, then the seven texts of the style.
    void PostInit(const TStyleLookup& style) override;
    // The first move over the button shows its preview and speaks its clip.
    bool OnMouseMove(const TWindowPoint& point) override;
    // Back to the resting picture and texts.
    bool OnMouseLeave() override;

    bool IsRolledOver() const { return m_rolledOver; }

private:
    bool m_rolledOver = false;
    TSharedString m_previewTexture;
    TSharedString m_restTexture;
    TSharedString m_gameTitle;
    TSharedString m_restTitle;
    TSharedString m_gameBody;
    TSharedString m_restBody;
    TSharedString m_voFile;
};

class JReportButton : public TButton {
public:
    // Run at once in the window manager's script; each only queues its
    // function for the main script. The first takes the button's name as the
    // body of a Lua string.
    static constexpr const char* kRolloverText =
        "gTempFunction = function()  HandleRollover ( '%s' ); end; table.insert( gCommandQueue,gTempFunction ); ";
    static constexpr const char* kUnrolloverText =
        "gTempFunction = function()  HandleUnrollover(); end; table.insert( gCommandQueue,gTempFunction ); ";

    JReportButton();
    ~JReportButton() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    bool OnMouseMove(const TWindowPoint& point) override;
    bool OnMouseLeave() override;

    // The text run when the pointer enters a button of that name.
    static TSharedString RolloverText(const TSharedString& name);

    bool IsRolledOver() const { return m_rolledOver; }

private:
    bool m_rolledOver = false;
};
