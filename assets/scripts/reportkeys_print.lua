-- The printed key report, laid out in a window of 750 by 768 that is never
-- shown: the title, the player's keyboard with every key tinted by the
-- player's accuracy on it, small letters above and capitals below (the
-- number pad once for a ten-key player), and the colours' legend.

ReadFile("scripts/hubparts.lua")

local kTenKey = IsTenKeyMode()

-- The legend's swatches: the faces of the tinted keys as they print, edged
-- like the keys.
local kWeak = { 1.0, 0.918, 0.922, 1 }
local kFair = { 0.910, 0.918, 1.0, 1 }
local kGood = { 0.910, 1.0, 0.922, 1 }
local kEdge = { 0.690, 0.682, 0.663, 1 }

-- A keyboard of the page, its keys centred across the page at `y`.
local function PageKeyboard(name, y, capitals)
  return KeyboardProp{
    name = name,
    mode = kTenKey and "numeric" or "reportkey",
    ReportMode = true,
    ShowCaps = capitals,
    showHands = false,
    scale = 0.78,
    x = 7, y = y, w = 741, h = 250,
  }
end

-- A swatch of the legend with its label.
local function LegendEntry(name, colour, label, x, y)
  return Group{
    RWindow{ name = name .. "_edge", x = x, y = y + 7, w = 24, h = 24, bgcolor = kEdge },
    RWindow{ name = name .. "_swatch", x = x + 1, y = y + 8, w = 22, h = 22, bgcolor = colour },
    Text{
      name = name, label = label,
      x = x + 30, y = y, w = 150, h = 38,
      font = { "__DEFAULT", 18, kHubInk },
      flags = kHubTextMiddle,
    },
  }
end

local keyboards
if kTenKey then
  keyboards = PageKeyboard("keys_print_pad", 100, false)
else
  keyboards = Group{
    PageKeyboard("keys_print_small", 90, false),
    PageKeyboard("keys_print_capitals", 350, true),
  }
end

Window{
  name = "keys_print",
  x = 0, y = 0, w = 750, h = 768,
  Text{
    name = "keys_print_title", label = kTenKey and "reports_10key_header" or "reports_keys_header",
    x = 20, y = 20, w = 710, h = 56,
    font = { "__DEFAULT", 34, kHubInk },
    flags = kHubTextCenter + kHubTextMiddle,
  },
  keyboards,
  LegendEntry("keys_print_legend_weak", kWeak, "reports_keys_legend_weak", 94, 640),
  LegendEntry("keys_print_legend_fair", kFair, "reports_keys_legend_fair", 294, 640),
  LegendEntry("keys_print_legend_good", kGood, "reports_keys_legend_good", 494, 640),
}()
