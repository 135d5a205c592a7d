// The walk's step 7 (restart and kill): not walked yet.
#include "tests/e2e/walk.h"

namespace e2e {

void RestartAndKill(Walk& walk)
{
    walk.notes.push_back("RestartAndKill: not walked yet");
}

}  // namespace e2e
