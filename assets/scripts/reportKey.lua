-- The key report, loaded into the reports screen's area (861 by 500): the
-- player's keyboard with every key tinted by the player's accuracy on it
-- (the number pad for a ten-key player), the colours' legend, and under the
-- keyboard the key the pointer is on with its main problem. The
-- "ReportKeyProp" window fills those two texts as the pointer moves, and
-- switches to the capitals when a shift key is clicked.

ReadFile("scripts/hubparts.lua")

local kTenKey = IsTenKeyMode()

-- The legend's swatches: the faces of the tinted keys as they show here,
-- edged like the keys.
local kWeak = { 0.980, 0.878, 0.867, 1 }
local kFair = { 0.882, 0.878, 0.965, 1 }
local kGood = { 0.882, 0.976, 0.867, 1 }
local kEdge = { 0.690, 0.682, 0.663, 1 }

-- A swatch of the legend with its label, at `x` on the title's row.
local function LegendEntry(name, colour, label, x)
  return Group{
    RWindow{ name = name .. "_edge", x = x, y = 11, w = 24, h = 24, bgcolor = kEdge },
    RWindow{ name = name .. "_swatch", x = x + 1, y = 12, w = 22, h = 22, bgcolor = colour },
    Text{
      name = name, label = label,
      x = x + 30, y = 4, w = 110, h = 38,
      font = { "__DEFAULT", 16, kHubInk },
      flags = kHubTextMiddle,
    },
  }
end

ReportKeyProp{
  name = "reportkey",
  x = 0, y = 0, w = 861, h = 500,
  Text{
    name = "txt_title", label = "reports_keys_header",
    x = 20, y = 0, w = 400, h = 46,
    font = { "__DEFAULT", 28, kHubInk },
    flags = kHubTextMiddle,
  },
  LegendEntry("txt_legend_weak", kWeak, "reports_keys_legend_weak", 430),
  LegendEntry("txt_legend_fair", kFair, "reports_keys_legend_fair", 574),
  LegendEntry("txt_legend_good", kGood, "reports_keys_legend_good", 718),
  KeyboardProp{
    name = "KeysProficiencyWindow",
    mode = kTenKey and "numeric" or "reportkey",
    ReportMode = true,
    showHands = false,
    scale = 0.86,
    x = 22, y = 46, w = 817, h = 284,
  },
  Text{
    name = "txt_keys_hint", label = kTenKey and "reports_keys_hint_tenkey" or "reports_keys_hint",
    x = 20, y = 330, w = 821, h = 30,
    font = { "__DEFAULT", 16, kHubInk },
    flags = kHubTextCenter + kHubTextMiddle,
  },
  Split9{
    name = "keyinfo_panel", image = "images/reports/panel.png",
    x1 = 24, x2 = 24, y1 = 24, y2 = 24,
    x = 20, y = 366, w = 821, h = 124,
  },
  Text{
    name = "txt_Letter", label = "",
    x = 36, y = 376, w = 96, h = 104,
    font = { "__DEFAULT", 64, kHubInk },
    flags = kHubTextCenter + kHubTextMiddle,
  },
  Text{
    name = "txt_desc", label = "",
    x = 148, y = 376, w = 677, h = 104,
    font = { "__DEFAULT", 18, kHubInk },
    flags = kHubTextMiddle,
  },
}()
