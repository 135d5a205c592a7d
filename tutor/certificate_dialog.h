// The certificate dialog: queued as a Lua command, so that it opens on the
// main script's next turn with "scripts/selectcertificate.lua".
#pragma once

// The dialog's body is the string table's "selectcertificate_body_first"
// when first is set, else "selectcertificate_body_map"; accuracy and speed
// are shown as given (-1: none), completion picks the completion design.
void GenerateCertificate(bool completion, bool first, int accuracy, int speed);
