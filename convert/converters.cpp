#include "convert/converters.h"

#include <cstdint>

#include "platform/clock.h"
#include "platform/imaging.h"
#include "platform/speaker.h"

namespace convert {
namespace {

// The short beep that tells the operator the converter has run.
void Beep() {
  platform::Sound(300);
  platform::SleepMicros(30 * 1000);
  platform::NoSound();
}

// The exit code carries the low byte of a result.
int LowByte(int result) noexcept { return result & 0xFF; }

}  // namespace

int GreyValue(int red, int green, int blue) noexcept { return (30 * red + 59 * green + 11 * blue) / 100; }

int JpegConverterMain(const std::vector<std::string>& args) {
  if (args.size() < 2) {
    Beep();
    return 0;
  }
  const std::string& input = args[0];
  const std::string& output = args[1];
  platform::EnableJpegWrite();
  int r = platform::ConvertFileToJpeg(input, output, platform::kJpegSubformatJfif, kQFactor, 0);
  Beep();
  // Bit 0 set on every result: success stays 1, and the two ways of not
  // reading a GIF (-9, -10) give the same code.
  return LowByte(r | 1);
}

int GreyJpegMain(const std::vector<std::string>& args) {
  if (args.size() < 2) {
    Beep();
    return 0;
  }
  const std::string& input = args[0];
  const std::string& output = args[1];
  platform::EnableJpegWrite();
  platform::LeadImageDescriptor image;
  // A picture that did not load (or could not be resized) is not saved:
  // the failure's own code says what went wrong.
  int r = platform::LoadImage(input, image, 4, 1, 0, 0);
  if (r != platform::kImagingSuccess) return LowByte(r);
  for (auto& entry : image.palette) {
    auto g = static_cast<uint8_t>(GreyValue(entry[0], entry[1], entry[2]));
    entry[0] = entry[1] = entry[2] = g;
  }
  r = platform::ResizeImage(image, kGreyWidth, kGreyHeight);
  if (r == platform::kImagingSuccess) r = platform::SaveJpeg(image, output, platform::kJpegSubformatJfif, kQFactor, 0);
  platform::ReleaseImage(image);
  return LowByte(r);
}

}  // namespace convert
