-- The elegant certificate: deep rose on a rose ground, flowers in the
-- corners (certparts.lua builds the page).
ReadFile("scripts/certparts.lua")
CertificatePage{ design = "female", ink = Color(142, 59, 90) }
