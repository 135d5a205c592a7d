// The walk's step 5 (reports): not walked yet.
#include "tests/e2e/walk.h"

namespace e2e {

void Reports(Walk& walk)
{
    walk.notes.push_back("Reports: not walked yet");
}

}  // namespace e2e
