// A recording session (lesson_test::RecordingRun) for the game host tests
// that ends on its next key without the whole text typed when asked, as too
// many errors would.
#pragma once

#include <cstdint>

#include "tests/screens/lesson/lesson_test_support.h"

namespace game_test {

class EndingRun : public lesson_test::RecordingRun {
public:
    EndingRun(lesson_test::RunLog& log, bool& endShort) : RecordingRun(log), m_endShort(endShort) { }
    void OnKey(int32_t key, bool* handled, bool* correct) override
    {
        RecordingRun::OnKey(key, handled, correct);
        if (m_endShort && *handled)
            m_nState = kStateEnded;
    }

private:
    bool& m_endShort;
};

}  // namespace game_test
