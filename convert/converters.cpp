#include "convert/converters.h"

#include <cstdint>

#include "platform/console/speaker.h"
#include "platform/imaging/imaging.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/runtime.h"

namespace convert {
namespace {

constexpr const char* kMakejfif = "makejfif";
constexpr const char* kGreyjfif = "greyjfif";

// The short beep that tells the operator the converter has run.
void Beep() {
  platform::Sound(300);
  platform::SleepMicros(30 * 1000);
  platform::NoSound();
}

// The exit code carries the low byte of a result.
int LowByte(int result) noexcept { return result & 0xFF; }

// A name as a message shows it: a control character as "?", so that no
// name can put an escape sequence on the operator's terminal.
std::string Shown(const std::string& name) {
  if (name.empty()) return "\"\"";
  std::string shown = name;
  for (char& c : shown) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = '?';
  }
  return shown;
}

void Say(const char* program, const std::string& file, const std::string& reason) {
  platform::ReportLine(std::string(program) + ": " + Shown(file) + ": " + reason);
}

bool TooFewNames(const char* program, const std::vector<std::string>& args) {
  if (args.size() >= 2) return false;
  platform::ReportLine(std::string(program) + ": two file names are needed: " + program + " IN.GIF OUT.JPG");
  Beep();
  return true;
}

// One line on what failed.  A conversion stopped by a signal wrote nothing
// and ends the program as the signal asks, as every program of the set
// ends on one.
void Report(const char* program, int result, const std::string& input, const std::string& output) {
  if (result == platform::kImagingStopped) {
    Say(program, output, "not written: the program was told to stop");
    // CheckSignals takes the signal's note as it ends the program, so that
    // no wait of the exit chain ends it again; Halt ends it all the same
    // should the note be gone already.
    platform::CheckSignals();
    platform::Halt(255);
  }
  const platform::ImagingFailure& f = platform::LastImagingFailure();
  Say(program, f.file.empty() ? input : f.file,
      f.reason.empty() ? "the conversion failed (" + std::to_string(result) + ")" : f.reason);
}

}  // namespace

int GreyValue(int red, int green, int blue) noexcept { return (30 * red + 59 * green + 11 * blue) / 100; }

int JpegConverterMain(const std::vector<std::string>& args) {
  if (TooFewNames(kMakejfif, args)) return 0;
  const std::string& input = args[0];
  const std::string& output = args[1];
  platform::EnableJpegWrite();
  int r = platform::ConvertFileToJpeg(input, output, platform::kJpegSubformatJfif, kQFactor, 0);
  if (r != platform::kImagingSuccess) Report(kMakejfif, r, input, output);
  Beep();
  // Bit 0 set on every result: success stays 1, and the two ways of not
  // reading a GIF (-9, -10) give the same code.
  return LowByte(r | 1);
}

int GreyJpegMain(const std::vector<std::string>& args) {
  if (TooFewNames(kGreyjfif, args)) return 0;
  const std::string& input = args[0];
  const std::string& output = args[1];
  platform::EnableJpegWrite();
  platform::LeadImageDescriptor image;
  // A picture that did not load (or could not be resized) is not saved:
  // the failure's own code says what went wrong.
  int r = platform::LoadImage(input, image, 4, 1, 0, 0);
  if (r == platform::kImagingSuccess) {
    for (auto& entry : image.palette) {
      auto g = static_cast<uint8_t>(GreyValue(entry[0], entry[1], entry[2]));
      entry[0] = entry[1] = entry[2] = g;
    }
    r = platform::ResizeImage(image, kGreyWidth, kGreyHeight);
    if (r == platform::kImagingSuccess)
      r = platform::SaveJpeg(image, output, platform::kJpegSubformatJfif, kQFactor, 0);
  }
  platform::ReleaseImage(image);
  if (r != platform::kImagingSuccess) Report(kGreyjfif, r, input, output);
  return LowByte(r);
}

}  // namespace convert
