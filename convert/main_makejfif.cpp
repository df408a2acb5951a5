// MAKEJFIF: converts a GIF picture into a JPEG file.
#include "convert/converters.h"
#include "platform/runtime/runtime.h"

int main(int argc, char** argv) { return platform::RunMain(argc, argv, convert::JpegConverterMain); }
