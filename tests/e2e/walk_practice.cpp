// The walk's step 4 (practice): not walked yet.
#include "tests/e2e/walk.h"

namespace e2e {

void Practice(Walk& walk)
{
    walk.notes.push_back("Practice: not walked yet");
}

}  // namespace e2e
