// Every textui module keeps its state in one struct behind an accessor and
// has a reset of its own; this resets them all, so that a test starts
// from the state a new run starts from whatever ran before it.
#pragma once

namespace textui {

// The 50-row screen without a NOTE box, no mouse pointer, no option lists
// or title column, no key read and no bindings, insert mode, and the
// program runner without a private environment, child starter or swap
// file.
void ResetTextUiState();

}  // namespace textui
