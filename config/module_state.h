// Every module of the editor and of its records keeps its state in one
// struct behind an accessor and has a reset of its own; this resets them
// all, so that a test starts from the state a new run starts from
// whatever ran before it.
#pragma once

namespace config {

// No pull-down and both record files closed, the editor variables as a
// new run has them (node 1), no languages, no menu file picked, no
// profile applied, no swap files, and every record and buffer all zero
// with no home drive (InitHomeDrive sets it).  The text-mode modules have
// their own reset, textui::ResetTextUiState.
void ResetConfigState();

}  // namespace config
