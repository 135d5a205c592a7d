#include "ui/xsell_window.h"

#include "framework/log.h"
#include "framework/platform.h"
#include "framework/xml_node.h"
#include "ui/lua_binding.h"
#include "ui/text.h"
#include "ui/window_manager.h"
#include "ui/window_script_host.h"

namespace {

const char kDataFile[] = "xsell/xsell.xml";

// The windows that screens place by their centre, besides the product buttons.
const char* const kCentredWindows[] = {"sitelogo", "brightoaklogo", "gamesite"};

TText* AsText(TWindow* window)
{
    return window != nullptr && window->IsKindOf(TText::GetClassId()) ? static_cast<TText*>(window) : nullptr;
}

// Moves a window up and left by half its size (halves cut toward zero).
void Recentre(TWindow* window)
{
    if (window == nullptr)
        return;
    const TRect& rect = window->GetRect();
    window->SetPosition(rect.left - window->GetWidth() / 2, rect.top - window->GetHeight() / 2);
}

}  // namespace

TXSellWindow::TXSellWindow()
{
    TWindowManager* manager = GetWindowManager();
    TWindowScriptHost* host = manager != nullptr ? manager->GetScriptHost() : nullptr;
    lua_State* L = host != nullptr ? host->GetLuaState() : nullptr;
    if (L == nullptr)
        return;
    BindMember(L, "SetupXSell", this, m_lifetime, &TXSellWindow::SetupXSell);
    BindMember(L, "LaunchGameLink", this, m_lifetime, &TXSellWindow::LaunchGameLink);
}

TXSellWindow::~TXSellWindow() = default;

std::unique_ptr<TWindow> TXSellWindow::Create()
{
    return std::make_unique<TXSellWindow>();
}

TClassId TXSellWindow::GetClassId()
{
    return reinterpret_cast<TClassId>(&TXSellWindow::Create);
}

const char* TXSellWindow::GetClassName() const
{
    return "TXSellWindow";
}

bool TXSellWindow::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

TWindow* TXSellWindow::Find(const char* name)
{
    return FindChild(name, -1);
}

TWindow* TXSellWindow::Find(const char* stem, int number)
{
    return FindChild(TSharedString::Format("%s%d", stem, number), -1);
}

void TXSellWindow::Hide(TWindow* window)
{
    if (window != nullptr)
        window->SetFlags(window->GetFlags() & ~kWindowVisible);
}

void TXSellWindow::SetupXSell()
{
    TXmlNode document;
    document.ParseFile(kDataFile);
    TXmlNode* xsell = document.FindChild("xsell");

    // The products, in the order of their "gameinfo" elements.
    int count = 0;
    if (xsell != nullptr) {
        TSharedString name;
        TXmlNode* element = nullptr;
        xsell->ResetChildIterator();
        while (xsell->NextChild(name, element)) {
            if (name != TSharedString("gameinfo"))
                continue;
            ++count;
            if (TText* text = AsText(Find("descrip", count))) {
                TSharedString description = element->GetAttribute("description");
                const TSharedString linkText = element->GetAttribute("linktext");
                if (!linkText.IsEmpty()) {
                    // An underlined blue link that presses the product's button.
                    TSharedString link;
                    link.AssignFormat(" <u><font color=\"003cff\"><a id='xsellbutton%d'>", count);
                    description += link + linkText + TSharedString("</a></font></u>");
                }
                text->SetText(description);
            }
            if (count <= kProductCount)
                m_gameLinks[count - 1] = element->GetAttribute("link");
        }

        if (TXmlNode* site = xsell->FindChild("sitelink"))
            m_siteLink = site->GetAttribute("link");
        else
            Hide(Find("gamesite"));
        if (TXmlNode* centre = xsell->FindChild("centertext")) {
            if (TText* text = AsText(Find("centertext1")))
                text->SetText(centre->GetAttribute("text1"));
            if (TText* text = AsText(Find("centertext2")))
                text->SetText(centre->GetAttribute("text2"));
        }
    }

    // Products the file does not have are not shown.
    for (int n = count + 1; n <= kProductWindowCount; ++n) {
        Hide(Find("descrip", n));
        Hide(Find("xsellbutton", n));
    }

    // Screens place the buttons and logos by their centre. The move is made in
    // each window's own parent's coordinates, so it holds wherever the
    // cross-sell window and the windows inside it stand.
    for (int n = 1; n <= kProductCount; ++n)
        Recentre(Find("xsellbutton", n));
    for (const char* name : kCentredWindows)
        Recentre(Find(name));
}

void TXSellWindow::LaunchGameLink(double index)
{
    // Not a number, or outside 0 to 7 once cut toward zero: no such link.
    if (!(index > -1.0 && index < kProductCount + 1.0)) {
        LogPrintf("TXSellWindow::LaunchGameLink: no link %g", index);
        return;
    }
    const int product = static_cast<int>(index);
    const TSharedString& url = product == 0 ? m_siteLink : m_gameLinks[product - 1];
    if (TPlatform* platform = TPlatform::Get())
        platform->OpenURL(url);
}
