-- A main window.
Window{ name = 'mainwindow', x = 0, y = 0, w = 100, h = 100 }()
