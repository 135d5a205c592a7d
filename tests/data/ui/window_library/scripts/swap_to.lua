-- The screen that replaces swap_from.lua.
Window{ name = 'new', x = 0, y = 0, w = 300, h = 200 }()
