-- The parts of the certificates' pages, read by each design script
-- (professionalcert.lua and the others) with ReadFile. CertificatePage
-- builds the page that the certificate dialog prints: a "PrintCertificate"
-- of the screen's size named "PrintCertificate" holding the background
-- picture "printcert_background" (the design's certificate of
-- accomplishment in English, for standard typing: the dialog swaps in the
-- picture of the player's kind, language and unit) and the texts that the
-- dialog fills in: "awarded_to" (the player's name), "date", "accuracy",
-- "wpm" and "typing_time" (a certificate of completion only). The texts lie
-- on the picture's lines; the pictures of Spanish leave room where the
-- dialog moves them.
--
--   CertificatePage{ design = "boy", ink = Color(...), font = "__DEFAULT",
--                    timex = 760, wpmw = 140 }

local kCertCenter = 1
local kCertMiddle = 4

local function Field(name, x, y, w, h, size, design)
  return Text{
    name = name, label = "",
    x = x, y = y, w = w, h = h,
    font = { design.font or "__DEFAULT", size, design.ink },
    flags = kCertCenter + kCertMiddle,
  }
end

function CertificatePage(design)
  local timex = design.timex or 710
  PrintCertificate{
    name = "PrintCertificate",
    x = 0, y = 0, w = 1024, h = 768,
    Bitmap{
      name = "printcert_background",
      image = "images/certificates/accomplishment/en/wpm/" .. design.design .. ".png",
      x = 0, y = 0,
    },
    Field("awarded_to", 162, 300, 700, 70, 44, design),
    Field("date", 340, 456, 220, 40, 26, design),
    Field("accuracy", 710, 456, 140, 40, 26, design),
    Field("wpm", 340, 526, design.wpmw or 140, 40, 26, design),
    Field("typing_time", timex, 526, 140, 40, 26, design),
  }()
end
