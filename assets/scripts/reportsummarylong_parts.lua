-- The parts of the printed summary's pages: each page is a window of
-- 800 by 1050 (a portrait sheet's printable area) that is never shown, printed
-- child by child. A page has its title over a rule, its body, and the footer
-- ("footer_group") with the player's name and the page number, which the
-- printing code fills in.

ReadFile("scripts/hubparts.lua")

kSummaryPageWidth = 800
kSummaryPageHeight = 1050

local kRule = { 0.498, 0.584, 0.671, 1 }

-- The bar colours of the progress report's course lessons, speed tests and
-- reviews: adjusted speed, speed, goal.
kSummaryBarColours = {
  { { 0.000, 0.447, 0.698, 1 }, { 0.337, 0.706, 0.914, 1 }, { 0.498, 0.584, 0.671, 1 } },
  { { 0.835, 0.369, 0.000, 1 }, { 0.902, 0.624, 0.000, 1 }, { 0.722, 0.573, 0.353, 1 } },
  { { 0.000, 0.620, 0.451, 1 }, { 0.400, 0.780, 0.660, 1 }, { 0.369, 0.612, 0.525, 1 } },
}

-- The page's title and the rule under it.
function SummaryPageTitle(label)
  return Group{
    Text{
      name = "title", label = label,
      x = 50, y = 36, w = 700, h = 60,
      font = { "__DEFAULT", 36, kHubInk },
      flags = kHubTextMiddle,
    },
    RWindow{ name = "title_rule", x = 50, y = 102, w = 700, h = 3, bgcolor = kRule },
  }
end

-- A paragraph filled in by the printing code.
function SummaryParagraph(y, h)
  return Text{
    name = "txt_summary", label = "",
    x = 50, y = y, w = 700, h = h,
    font = { "__DEFAULT", 20, kHubInk },
  }
end

-- The legend of the bars' three colours, in a row at `y`.
function SummaryLegend(y)
  local function Entry(name, label, x, colour)
    return Text{
      name = name, label = label,
      x = x, y = y, w = 220, h = 34,
      font = { "__DEFAULT", 20, Color(colour[1] * 255, colour[2] * 255, colour[3] * 255) },
      flags = kHubTextCenter + kHubTextMiddle,
    }
  end
  return Group{
    Entry("txt_legend_awpm", "reports_legend_awpm", 60, kSummaryBarColours[1][1]),
    Entry("txt_legend_wpm", "reports_legend_wpm", 290, kSummaryBarColours[1][2]),
    Entry("txt_legend_goal", "reports_legend_goal", 520, kSummaryBarColours[1][3]),
  }
end

-- The box the key paragraph is drawn into, 46 lines of 18 pixels.
function SummaryKeyBox()
  return Bitmap{ name = "summary_text", x = 50, y = 130, w = 700, h = 828 }
end

-- The footer: the player's name on the left, the page number on the right.
function SummaryFooter()
  return Window{
    name = "footer_group",
    x = 50, y = 990, w = 700, h = 40,
    RWindow{ name = "footer_rule", x = 0, y = 0, w = 700, h = 2, bgcolor = kRule },
    Text{
      name = "txt_footer", label = "",
      x = 0, y = 6, w = 520, h = 34,
      font = { "__DEFAULT", 16, kHubInk },
      flags = kHubTextMiddle,
    },
    Text{
      name = "txt_page", label = "",
      x = 520, y = 6, w = 180, h = 34,
      font = { "__DEFAULT", 16, kHubInk },
      flags = kHubTextRight + kHubTextMiddle,
    },
  }
end
