-- Parts shared by the dialogs drawn over a screen (the player chooser, the
-- file browser): their colours, the frame and the panel with its title
-- band, and the buttons along the bottom. Read by each dialog script with
-- ReadFile before it builds its windows; it builds none itself.

kDialogTextCenter = 1
kDialogTextMiddle = 4
kDialogInk = Color(30, 52, 77)
kDialogWhite = Color(255, 255, 255)

-- The frame around a panel of w by h at (x, y): a window of its own under
-- the dialog (a window over the whole screen would hide the screen below
-- from drawing).
function DialogFrame(name, x, y, w, h)
  return RWindow{ name = name, x = x - 4, y = y - 4, w = w + 8, h = h + 8, bgcolor = { 0.118, 0.247, 0.376, 1 } }
end

-- The cream panel of w by h with its blue band, `band` pixels high, and the
-- title on it: children of the dialog window, named after `prefix`.
function DialogPanel(prefix, w, h, band, title, titleSize)
  return Group{
    RWindow{ name = prefix .. "panel", x = 0, y = 0, w = w, h = h, bgcolor = { 0.957, 0.945, 0.910, 1 } },
    RWindow{ name = prefix .. "band", x = 0, y = 0, w = w, h = band, bgcolor = { 0.180, 0.369, 0.549, 1 } },
    Text{
      name = prefix .. "title", label = title,
      x = 20, y = 0, w = w - 40, h = band,
      font = { "__DEFAULT", titleSize, kDialogWhite },
      flags = kDialogTextCenter + kDialogTextMiddle,
    },
  }
end

-- A button of the dialog, 140 by 44, with its label.
function DialogButton(name, label, x, y, isDefault, command)
  return Button{
    name = name,
    x = x, y = y, w = 140, h = 44,
    graphics = { "images/dialog/button.png", "images/dialog/button_pressed.png", "images/dialog/button_over.png" },
    default = isDefault,
    command = command,
    Text{
      name = name .. "label", label = label,
      x = 0, y = 0, w = 140, h = 44,
      font = { "__DEFAULT", 20, kDialogWhite },
      flags = kDialogTextCenter + kDialogTextMiddle,
    },
  }
end
