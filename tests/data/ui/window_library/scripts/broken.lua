-- Does not compile: the table is never closed.
Window{ name = 'never'
