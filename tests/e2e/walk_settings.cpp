// The walk's step 6 (settings and the games hall): not walked yet.
#include "tests/e2e/walk.h"

namespace e2e {

void SettingsAndHall(Walk& walk)
{
    walk.notes.push_back("SettingsAndHall: not walked yet");
}

}  // namespace e2e
