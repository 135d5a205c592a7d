-- The girl's certificate: purple on pink with hearts, stars and a rainbow;
-- the speed's line is shorter, the typing time further right
-- (certparts.lua builds the page).
ReadFile("scripts/certparts.lua")
CertificatePage{ design = "girl", ink = Color(106, 27, 154), timex = 750, wpmw = 120 }
