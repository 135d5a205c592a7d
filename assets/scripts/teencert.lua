-- The teen certificate: dark slate between teal and orange bands
-- (certparts.lua builds the page).
ReadFile("scripts/certparts.lua")
CertificatePage{ design = "teen", ink = Color(38, 50, 56) }
