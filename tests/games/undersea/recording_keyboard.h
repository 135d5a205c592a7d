// An on-screen keyboard for the undersea tests that notes the characters it
// is asked to show the hands for, and shows nothing.
#pragma once

#include <string>

#include "screens/lesson/keyboard/keyboard_base.h"

namespace undersea_test {

class RecordingKeyboard : public BKeyboardBase {
public:
    bool ShowHandsForChar(char c) override
    {
        shown.push_back(c);
        return true;
    }
    std::string shown;
};

}  // namespace undersea_test
