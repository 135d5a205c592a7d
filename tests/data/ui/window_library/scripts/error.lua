-- Fails while it runs.
Window{ name = 'before', x = 0, y = 0, w = 10, h = 10 }()
error('the dialog cannot go on')
