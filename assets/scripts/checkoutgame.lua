-- The grocery checkout, opened with DoModal by the lesson screen for a lesson
-- of type 8 (from the ten-key course or the games hall): the shop behind,
-- and the checkout's host window over the whole screen. The host builds the
-- till and its typing session, and queues the pause and end dialogs; the end
-- dialog closes this layer by its script's name.

Bitmap{ name = "checkoutbackground", image = "games/checkout/background.png", x = 0, y = 0, w = 1024, h = 768 }()
CheckoutGame{ name = "checkoutgame", x = 0, y = 0, w = 1024, h = 768 }()
