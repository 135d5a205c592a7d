-- The boy's certificate: blue under stars, a planet and a rocket; the typing
-- time stands further right, where its Spanish caption fits as it is
-- (certparts.lua builds the page).
ReadFile("scripts/certparts.lua")
CertificatePage{ design = "boy", ink = Color(13, 71, 161), timex = 760 }
