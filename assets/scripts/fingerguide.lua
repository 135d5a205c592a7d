-- The finger guide: the player presses any key and sees where it is and
-- which finger types it. The layer "GuideDialog" holds the guide
-- (KeyboardPositioningGuide) with the on-screen keyboard "KeyBoard" in the
-- typing mode of the player, the bubble "info_bubble" whose text
-- "txt_key_guide" tells the key in words, and the window "keyboardGuide",
-- which takes the focus so that typed characters climb from it to the
-- guide. The guide takes every key, so the way out is the Classroom button.

ReadFile("scripts/hubparts.lua")

MakeDialog{
  name = "GuideDialog",
  KeyboardPositioningGuide{
    name = "guide",
    x = 0, y = 0, w = 1024, h = 768,
    HubPage("guide", 84),
    Text{ name = "txt_window_title", label = "fingerguide_title", x = 40, y = 14, w = 640, h = 56,
          font = { "__DEFAULT", 34, kHubWhite }, flags = kHubTextMiddle },
    HubMenuButton("btn_classroom", "classroom_title", 724, 16, function()
      CloseWindow()
    end),
    Text{ name = "txt_instructions", label = "fingerguide_press", x = 40, y = 104, w = 944, h = 36,
          font = { "__DEFAULT", 24, kHubInk }, flags = kHubTextCenter + kHubTextMiddle },
    Window{ name = "info_bubble", x = 312, y = 148, w = 400, h = 180,
      Bitmap{ name = "bubble", x = 0, y = 0, w = 400, h = 180, image = "images/reports/bubble.png" },
      Text{ name = "txt_key_guide", label = "", x = 24, y = 16, w = 352, h = 128,
            font = { "__DEFAULT", 20, kHubInk }, flags = kHubTextCenter + kHubTextMiddle },
    },
    BKeyboard{ name = "KeyBoard", mode = "current", x = 132, y = 344, w = 760, h = 400, scale = 0.8 },
    Window{ name = "keyboardGuide", x = 0, y = 0, w = 1, h = 1 },
  },
}
