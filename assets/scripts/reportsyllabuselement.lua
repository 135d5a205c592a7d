-- One row of the course map, 280 by 32, built in the row window
-- ("ReportSyllabusElement") before it is set up: the marks of a lesson
-- passed, current (on a band) and still ahead, of which the row shows one,
-- and the lesson's title.

ReadFile("scripts/hubparts.lua")

Bitmap{ name = "syl_passed", image = "images/reports/syl_passed.png", x = 4, y = 4, w = 24, h = 24 }()
RWindow{ name = "syl_current", x = 0, y = 0, w = 280, h = 32, bgcolor = { 0.980, 0.843, 0.400, 1 },
  Bitmap{ name = "syl_current_mark", image = "images/reports/syl_current.png", x = 4, y = 4, w = 24, h = 24 },
}()
Bitmap{ name = "syl_future", image = "images/reports/syl_future.png", x = 4, y = 4, w = 24, h = 24 }()
KText{
  name = "syl_txt_Area",
  x = 36, y = 0, w = 240, h = 32,
  font = { "__DEFAULT", 17, kHubInk },
  flags = kHubTextMiddle,
}()
