#include "keystream.h"

#include "shared_state.h"

bool PortableStepInUse = false;

namespace {
// KeyState as it was before the last fold.
double stateBeforeFold = 0.0;
} // namespace

void FoldPassword(std::string_view password)
{
    // Folding happens in the hand-off, before the run that checks the x87,
    // and costs a few operations per password byte: the integer fold gives
    // the same state whatever mode the x87 was left in, or with none.
    stateBeforeFold = KeyState;
    KeyState = PortableFoldPassword(password);
}

void UndoFoldPassword()
{
    KeyState = stateBeforeFold;
}
