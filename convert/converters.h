// MAKEJFIF and GREYJFIF: two file names in, a JPEG file out, the kit's
// result as the exit code.  ZQPHOTO runs MAKEJFIF on the rectangle it cut
// out; GREYJFIF makes a grey 320 x 240 picture.  A failure also prints one
// line on standard error naming the file and the reason, and a conversion
// stopped by a signal writes nothing and ends the program with 255, as the
// signal ends every program of the set.
#pragma once
#include <string>
#include <vector>

namespace convert {

// The Q factor both converters write with.
constexpr int kQFactor = 70;
// GREYJFIF's picture size.
constexpr int kGreyWidth = 320;
constexpr int kGreyHeight = 240;

// The programs' mains, for RunMain; args are the command-line arguments
// after the program name (input GIF, output JPEG; more are ignored).
int JpegConverterMain(const std::vector<std::string>& args);
int GreyJpegMain(const std::vector<std::string>& args);

// The grey value GREYJFIF gives a palette entry, (30 R + 59 G + 11 B) / 100
// truncated, so that a grey entry keeps its value.
int GreyValue(int red, int green, int blue) noexcept;

}  // namespace convert
