#include "config/editor_vars.h"

namespace config {

std::string NewFile;
int16_t CurrentNode = 1;

}  // namespace config
