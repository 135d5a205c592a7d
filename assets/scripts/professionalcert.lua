-- The professional certificate: navy on parchment (certparts.lua builds the
-- page).
ReadFile("scripts/certparts.lua")
CertificatePage{ design = "professional", ink = Color(31, 58, 95) }
