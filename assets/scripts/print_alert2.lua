-- The print alert that closes itself: the panel of print_alert.lua, shown
-- after a certificate's page has been sent, and a BPrintAlertWindow that pops
-- "PrintAlert" three seconds after it is set up.

ReadFile("scripts/print_alert.lua")
BPrintAlertWindow{ name = "printalertcloser" }()
