-- The certificate choice, shown by DisplayDialog when the player reaches a
-- milestone (queued by the tutor) or asks for one:
--   DisplayDialog{ "scripts/selectcertificate.lua", accuracy = <n>,
--                  AWPM = <n>, body = <text>, iscompletion = 'true'|'false' }
-- The body is text of the string table as it stands; accuracy and AWPM are
-- the results to print (-1: the player's whole history). The window
-- "SelectCertificate" follows the radio buttons: the design of the one
-- pressed last is printed (the professional design until another is
-- pressed). OK prints and closes the dialog; Cancel closes it.

ReadFile("scripts/hubparts.lua")

local t = gDialogTable
-- The panel in the middle of the 1024 by 768 screen; everything else is
-- placed in it.
local kPanelX = 92
local kPanelY = 159
local kPanelW = 840
local kPanelH = 450
local kOptionW = 150
local kOptionStep = 160
local kOptionsX = 25
local kOptionsY = 206

local kChoiceGraphics = { "images/settings/choice.png", "images/settings/choice_checked.png",
                          "images/settings/choice_over.png", "images/settings/choice_over_checked.png" }

-- One design: its small picture and its radio button below it; the first
-- begins the group and is checked.
local function Design(index, name, label)
  local x = kOptionsX + index * kOptionStep
  local button = Button{
    name = name,
    type = kRadio,
    on = index == 0,
    x = x, y = kOptionsY + 112, w = kOptionW, h = 36,
    graphics = kChoiceGraphics,
    Text{
      name = name .. "label", label = label,
      x = 0, y = 0, w = kOptionW, h = 36,
      font = { "__DEFAULT", 18, kHubInk },
      flags = kHubTextCenter + kHubTextMiddle,
    },
  }
  local design = string.gsub(name, "^rad_", "")
  return Group{
    RWindow{ name = name .. "frame", x = x + 9, y = kOptionsY - 2, w = 132, h = 100, bgcolor = { 0.545, 0.604, 0.667, 1 } },
    Bitmap{ name = name .. "picture", image = "images/certificates/designs/" .. design .. ".png", x = x + 11, y = kOptionsY },
    function()
      if index == 0 then
        SetBeginGroup()
      end
      button()
    end,
  }
end

SelectCertificate{
  name = "selectcertificate",
  x = kPanelX, y = kPanelY, w = kPanelW, h = kPanelH,
  accuracy = t.accuracy, AWPM = t.AWPM,
  RWindow{ name = "certedge", x = 0, y = 0, w = kPanelW, h = kPanelH, bgcolor = { 0.180, 0.369, 0.549, 1 } },
  RWindow{ name = "certpanel", x = 4, y = 4, w = kPanelW - 8, h = kPanelH - 8, bgcolor = { 0.957, 0.945, 0.910, 1 } },
  RWindow{ name = "certstripe", x = 4, y = 74, w = kPanelW - 8, h = 4, bgcolor = { 0.969, 0.788, 0.282, 1 } },
  Text{
    name = "certtitle", label = "selectcertificate_title",
    x = 24, y = 14, w = kPanelW - 48, h = 56,
    font = { "__DEFAULT", 30, kHubInk },
    flags = kHubTextCenter + kHubTextMiddle,
  },
  -- "#" shows the text as it stands.
  Text{
    name = "certbody", label = "#" .. (t.body or ""),
    x = 40, y = 90, w = kPanelW - 80, h = 64,
    font = { "__DEFAULT", 20, kHubInk },
    flags = kHubTextCenter + kHubTextMiddle,
  },
  Text{
    name = "certchoose", label = "selectcertificate_choose",
    x = 40, y = 160, w = kPanelW - 80, h = 36,
    font = { "__DEFAULT", 20, Color(46, 94, 140) },
    flags = kHubTextCenter + kHubTextMiddle,
  },
  Design(0, "rad_professional", "selectcertificate_professional"),
  Design(1, "rad_female", "selectcertificate_female"),
  Design(2, "rad_teen", "selectcertificate_teen"),
  Design(3, "rad_boy", "selectcertificate_boy"),
  Design(4, "rad_girl", "selectcertificate_girl"),
  -- The close goes first: the print alert that BtnOkPressed queues must open
  -- once this layer is gone, or the close would take the alert instead.
  HubDialogButton("certok", "selectcertificate_print", kPanelW / 2 - 160, kPanelH - 70, true, function()
    CloseWindow("ok")
    BtnOkPressed()
  end),
  HubDialogButton("certcancel", "selectcertificate_cancel", kPanelW / 2 + 20, kPanelH - 70, false, function()
    CloseWindow("cancel")
  end),
}()

SetIsCompletion(t.iscompletion == 'true')
