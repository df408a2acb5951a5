// KIVOCFG, the board configuration editor.
#include "config/editor.h"
#include "platform/runtime/runtime.h"

int main(int argc, char** argv) { return platform::RunMain(argc, argv, config::EditorMain); }
