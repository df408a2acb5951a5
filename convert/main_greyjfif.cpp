// GREYJFIF: turns a GIF picture into a grey 320 x 240 JPEG file.
#include "convert/converters.h"
#include "platform/runtime/runtime.h"

int main(int argc, char** argv) { return platform::RunMain(argc, argv, convert::GreyJpegMain); }
