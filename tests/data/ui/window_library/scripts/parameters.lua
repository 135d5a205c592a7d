-- Makes a window named after the caller's parameter, beyond the screen's
-- right edge.
Window{ name = gDialogTable[2], x = 2000, y = 10, w = 10, h = 10 }()
