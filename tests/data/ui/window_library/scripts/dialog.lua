-- A dialog whose default button is "ok"; "ok" and "cancel" both close it.
Button{ name = 'ok', x = 110, y = 150, w = 60, h = 20, default = true, close = true }()
Button{ name = 'cancel', x = 190, y = 150, w = 60, h = 20, close = true }()
Probe{ name = 'probe', x = 0, y = 0, w = 1, h = 1 }()
