// ZQPHOTO: a rectangle of a GIF picture turned into a JPEG file.
#include "photo/photo_capture.h"
#include "platform/runtime/runtime.h"

int main(int argc, char** argv) { return platform::RunMain(argc, argv, photo::PhotoCaptureMain); }
