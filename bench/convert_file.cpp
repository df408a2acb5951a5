// The imaging kit's conversion alone, without the program around it (and
// its 30 ms tone), for timing: convert_file IN.GIF OUT.JPG; exit 0 on
// success, else the kit's result code's low byte.
#include "platform/imaging/imaging.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  platform::EnableJpegWrite();
  int r = platform::ConvertFileToJpeg(argv[1], argv[2], platform::kJpegSubformatJfif, 70, 0);
  return r == platform::kImagingSuccess ? 0 : (r & 0xFF);
}
