// Values that live only in the editor's memory for the run and are bound
// to screen fields like record fields.
#pragma once
#include <cstdint>
#include <string>

namespace config {

extern std::string NewFile;       // NEWFILE: the one-line input of small screens
extern int16_t CurrentNode;       // CURRENT_NODE: the node being edited

constexpr std::size_t kNewFileCapacity = 42;

}  // namespace config
