-- The course map, loaded into the reports screen's area (861 by 500): a
-- row for each position of the course (26 on the keyboard, in two columns;
-- 7 on the number pad), each marked passed, current or still ahead with
-- its lesson's title; beside them the three certificate levels, each with
-- its star and its print button. The "ReportSyllabus" window enables the
-- button of the player's level and takes off what does not apply; on the
-- number pad the level windows end in "b" and the level names move down
-- beside the shorter course.

ReadFile("scripts/hubparts.lua")

local kRowH = 34
local kRowsPerColumn = 13
local kTenKey = IsMode10Key()
local kPositions = 25
if kTenKey then
  kPositions = 6
end

-- Where the levels' blocks begin: their names, stars and buttons.
local kLevelTop = { 24, 184, 344 }
local kSuffix = ""
if kTenKey then
  kLevelTop = { 64, 219, 324 }
  kSuffix = "b"
end

local function Row(position, column, row)
  return ReportSyllabusElement{
    name = "syl_row_" .. position,
    SylPos = position,
    x = 16 + column * 292, y = 20 + row * kRowH, w = 280, h = 32,
  }
end

-- A level: its earned and its pale star in one place, and the button that
-- prints its certificate, disabled until the page enables it.
local function Level(n, completion)
  local top = kLevelTop[n]
  return Group{
    Bitmap{ name = "stard_" .. n .. kSuffix, image = "images/reports/star_dim.png", x = 612, y = top + 36, w = 40, h = 40 },
    Bitmap{ name = "star_" .. n .. kSuffix, image = "images/reports/star.png", x = 612, y = top + 36, w = 40, h = 40 },
    RDisableButton{
      name = "print_certificate_0" .. n .. kSuffix,
      x = 656, y = top + 32, w = 200, h = 48,
      disabled = true,
      graphics = { "images/reports/certificate.png", "images/reports/certificate_pressed.png",
                   "images/reports/certificate_over.png", "images/reports/certificate_disabled.png" },
      command = function() GenerateCertificate(completion, false, -1, -1) end,
      Text{
        name = "print_certificate_0" .. n .. kSuffix .. "label", label = "reports_syl_certificate",
        x = 48, y = 0, w = 148, h = 48,
        font = { "__DEFAULT", 17, kHubWhite },
        flags = kHubTextCenter + kHubTextMiddle,
      },
    },
  }
end

-- The name of a level, over its block (placed for the keyboard's course).
local function LevelName(name, label, top)
  return Text{
    name = name, label = label,
    x = 612, y = top, w = 240, h = 30,
    font = { "__DEFAULT", 22, kHubInk },
    flags = kHubTextMiddle,
  }
end

local rows = {}
local column = 0
local row = 0
for position = 0, kPositions do
  table.insert(rows, Row(position, column, row))
  row = row + 1
  if row == kRowsPerColumn then
    column = column + 1
    row = 0
  end
end

ReportSyllabus{
  name = "reportsyllabus",
  x = 0, y = 0, w = 861, h = 500,
  RWindow{ name = "syl_panel_frame", x = 6, y = 10, w = 590, h = 462, bgcolor = { 0.722, 0.769, 0.816, 1 } },
  RWindow{ name = "syl_panel", x = 8, y = 12, w = 586, h = 458, bgcolor = { 1, 1, 1, 1 } },
  Group(rows),
  LevelName("reports_beginner", "lesson_beginner", 24),
  LevelName("reports_intermediate", "lesson_intermediate", 184),
  LevelName("reports_advanced", "lesson_advanced", 344),
  Level(1, false),
  Level(2, false),
  Level(3, true),
}()
