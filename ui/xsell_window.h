// TXSellWindow: the container of a screen that advertises other products. Its
// script lays out description texts ("descrip1" to "descrip8", text windows),
// link buttons ("xsellbutton1" to "xsellbutton8"), "centertext1" and
// "centertext2", and the logos "sitelogo", "brightoaklogo" and "gamesite";
// SetupXSell fills them from "xsell/xsell.xml" and LaunchGameLink opens the
// address of the product a button stands for. Scripts create it with the
// window type "XSellWindow", which the window manager registers when it gets
// its script host.
//
// xsell.xml: a root element "xsell" holding, in order, one "gameinfo" per
// product ("description", "linktext", "link"), a "sitelink" ("link": the
// publisher's site) and a "centertext" ("text1", "text2").
#pragma once

#include <array>
#include <memory>

#include "framework/lifetime.h"
#include "framework/shared_string.h"
#include "ui/window.h"

class TXSellWindow : public TWindow {
public:
    // The products whose addresses are kept.
    static constexpr int kProductCount = 7;
    // The products a screen has description and button windows for.
    static constexpr int kProductWindowCount = 8;

    // Binds "SetupXSell" and "LaunchGameLink" to the new window in the script
    // host's state (replacing those of an earlier cross-sell window).
    TXSellWindow();
    ~TXSellWindow() override;

    // The creator of the type "XSellWindow" and the class identity.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;

    // Reads "xsell/xsell.xml": texts and links of the products, the site link
    // and the centre texts; hides the windows of products the file does not
    // have (and "gamesite" without a site link); moves the buttons and logos
    // up and left by half their size, so that scripts place them by their
    // centre.
    void SetupXSell();
    // 0 opens the site's address, 1 to 7 that of the product; anything else
    // (a fraction is cut toward zero) opens nothing.
    void LaunchGameLink(double index);

private:
    // The window of that name inside this one; the second form appends the
    // number to the stem ("descrip" and 3 give "descrip3").
    TWindow* Find(const char* name);
    TWindow* Find(const char* stem, int number);
    void Hide(TWindow* window);

    std::array<TSharedString, kProductCount> m_gameLinks;  // products 1 to 7
    TSharedString m_siteLink;
    TLifetime m_lifetime;  // for the functions bound for scripts
};
