-- The print alert: a panel telling that the pages are on their way to the
-- printer, over the screen that prints. Opened with DoModal; its modal
-- window is named "PrintAlert", which the report that prints pops once its
-- pages are sent.

SetWindowName("PrintAlert")

local kTextCenter = 1
local kTextMiddle = 4
local kInk = Color(30, 52, 77)

-- The panel in the middle of the 1024 by 768 screen.
local kPanelX = 252
local kPanelY = 264

Bitmap{ name = "printalertpanel", image = "images/dialog/panel.png", x = kPanelX, y = kPanelY, w = 520, h = 240 }()
Text{
  name = "printalerttitle", label = "printalert_title",
  x = kPanelX + 24, y = kPanelY + 30, w = 472, h = 50,
  font = { "__DEFAULT", 30, kInk },
  flags = kTextCenter + kTextMiddle,
}()
Text{
  name = "printalertbody", label = "printalert_body",
  x = kPanelX + 40, y = kPanelY + 100, w = 440, h = 100,
  font = { "__DEFAULT", 22, kInk },
  flags = kTextCenter + kTextMiddle,
}()
