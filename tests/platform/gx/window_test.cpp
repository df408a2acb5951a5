// End to end: the graphics kit opens a real SDL window on an X server
// (Xvfb), the server's own frame buffer shows the kit's frame, and clicks
// and keys sent with xdotool reach the mouse driver and the key queue.
// Skipped where Xvfb is not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/console/bios_keys.h"
#include "platform/console/console.h"
#include "platform/console/mouse.h"
#include "platform/gx/draw.h"
#include "platform/gx/kit.h"
#include "platform/gx/window.h"

extern char** environ;

// SDL and the X libraries keep some memory for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libX11\nleak:libxcb\nleak:libSDL2\nleak:libdbus\nleak:libXext\nleak:libXi\nleak:libXrandr\n";
}

namespace platform {
namespace {

std::string FindXvfb() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(start, end - start) + "/Xvfb";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// An X server of its own for the test, its screen kept as an XWD file.
class Xvfb {
 public:
  bool Start() {
    const std::string xvfb = FindXvfb();
    if (xvfb.empty()) return false;
    dir_ = std::filesystem::temp_directory_path() / ("gx-xvfb-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    int fds[2];
    if (pipe(fds) != 0) return false;
    const std::string fd = std::to_string(fds[1]);
    const std::string dir = dir_.string();
    std::vector<std::string> args = {xvfb, "-displayfd", fd, "-screen", "0", "1024x768x24", "-fbdir", dir, "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawn(&pid_, xvfb.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
      close(fds[0]);
      pid_ = -1;
      return false;
    }
    // The server writes its display number when it is ready.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 20000) > 0) {
      char c;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (number.empty()) return false;
    display_ = ":" + number;
    return true;
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  const std::string& Display() const { return display_; }

  // The screen as 0xRRGGBB pixels, or empty when the file is not readable.
  std::vector<uint32_t> Screen(int& width, int& height) const {
    std::ifstream in(dir_ / "Xvfb_screen0", std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 100) return {};
    auto field = [&](int i) {
      const auto* u = reinterpret_cast<const unsigned char*>(b.data()) + i * 4;
      return static_cast<uint32_t>(u[0]) << 24 | static_cast<uint32_t>(u[1]) << 16 | static_cast<uint32_t>(u[2]) << 8 | u[3];
    };
    const uint32_t headerSize = field(0), byteOrder = field(7), bpp = field(11), stride = field(12);
    const uint32_t redMask = field(14), greenMask = field(15), blueMask = field(16), colours = field(19);
    width = static_cast<int>(field(4));
    height = static_cast<int>(field(5));
    if (bpp != 32) return {};
    const size_t start = headerSize + colours * 12;
    if (b.size() < start + stride * static_cast<size_t>(height)) return {};
    auto channel = [](uint32_t v, uint32_t mask) {
      if (mask == 0) return 0u;
      while ((mask & 1) == 0) {
        mask >>= 1;
        v >>= 1;
      }
      return v & mask;
    };
    std::vector<uint32_t> px(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const auto* u = reinterpret_cast<const unsigned char*>(b.data()) + start + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4;
        const uint32_t v = byteOrder == 0 ? (u[0] | u[1] << 8 | u[2] << 16 | static_cast<uint32_t>(u[3]) << 24)
                                          : (static_cast<uint32_t>(u[0]) << 24 | u[1] << 16 | u[2] << 8 | u[3]);
        px[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
            channel(v, redMask) << 16 | channel(v, greenMask) << 8 | channel(v, blueMask);
      }
    }
    return px;
  }

 private:
  pid_t pid_ = -1;
  std::filesystem::path dir_;
  std::string display_;
};

// One server for the whole run: SDL stays connected to the first display
// it opened, so a repeated test must find the same one.
Xvfb* Server() {
  static Xvfb* server = [] {
    auto* s = new Xvfb;
    if (!s->Start()) {
      delete s;
      return static_cast<Xvfb*>(nullptr);
    }
    std::atexit([] { delete Server(); });
    return s;
  }();
  return server;
}

TEST(GxWindow, FrameBufferShowsInAnXWindow) {
  if (FindXvfb().empty()) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_NE(Server(), nullptr);
  Xvfb& server = *Server();
  const char* oldDisplay = std::getenv("DISPLAY");
  const std::string saved = oldDisplay ? oldDisplay : "";
  setenv("DISPLAY", server.Display().c_str(), 1);

  GxSetPresentation(GxPresentation::Auto);
  GxSetDisplay(kGxDisplay640x480x256);
  ASSERT_EQ(GxSetMode(1), kGxOk);
  ASSERT_TRUE(GxWindowOpen());
  const uint8_t red[3] = {63, 0, 0}, green[3] = {0, 63, 0};
  SetDacRegisters(1, 1, red);
  SetDacRegisters(2, 1, green);
  GxSetFillStyle(kGxFillSolid, 1, 0);
  GxBox(0, 0, 639, 479, kGxFilled);
  GxSetFillStyle(kGxFillSolid, 2, 0);
  GxBox(10, 20, 29, 29, kGxFilled);

  // Waits present the frame; the server shows it once it has drawn it.
  int redCount = 0, greenCount = 0, greenX = -1, greenY = -1, redX = -1, redY = -1;
  for (int attempt = 0; attempt < 200 && !(redCount == 640 * 480 - 200 && greenCount == 200); ++attempt) {
    WaitForInput(25);
    int w = 0, h = 0;
    const std::vector<uint32_t> px = server.Screen(w, h);
    redCount = greenCount = 0;
    greenX = greenY = redX = redY = -1;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint32_t v = px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
        if (v == 0xFF0000) {
          if (redX < 0) redX = x, redY = y;
          ++redCount;
        } else if (v == 0x00FF00) {
          if (greenX < 0) greenX = x, greenY = y;
          ++greenCount;
        }
      }
    }
  }
  EXPECT_EQ(redCount, 640 * 480 - 200);
  EXPECT_EQ(greenCount, 200);
  EXPECT_EQ(greenX - redX, 10);
  EXPECT_EQ(greenY - redY, 20);

  // The window's mouse and keys, driven from outside with xdotool.
  if (access("/usr/bin/xdotool", X_OK) == 0 && redX >= 0) {
    MouseReset();
    MouseSetRange(0, 0, 639, 479);
    ClearKeys();
    const std::string x = std::to_string(redX + 100), y = std::to_string(redY + 50);
    std::vector<std::string> args = {"xdotool", "mousemove", x, y, "click", "1", "key", "Return", "type", "z"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, "/usr/bin/xdotool", nullptr, nullptr, argv.data(), environ), 0);
    waitpid(pid, nullptr, 0);
    std::vector<uint8_t> buttons;
    std::vector<BiosKey> keys;
    for (int attempt = 0; attempt < 200 && (keys.size() < 2 || buttons.size() < 2); ++attempt) {
      WaitForInput(25);
      for (uint8_t b = MouseButtons(); buttons.empty() ? b != 0 : b != buttons.back(); b = MouseButtons()) buttons.push_back(b);
      while (KeyPressed()) keys.push_back(ReadBiosKey());
    }
    int mx = 0, my = 0;
    MouseGetPosition(mx, my);
    EXPECT_EQ(mx, 100);
    EXPECT_EQ(my, 50);
    EXPECT_EQ(buttons, (std::vector<uint8_t>{1, 0}));
    EXPECT_EQ(keys, (std::vector<BiosKey>{{kKeyEnter, kScanEnter}, {'z', ScanOf('z')}}));
  }

  GxSetMode(0);
  EXPECT_FALSE(GxWindowOpen());
  GxSetPresentation(GxPresentation::Memory);
  if (oldDisplay) {
    setenv("DISPLAY", saved.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}

// A window asked for whatever the environment says, with no display named
// at all: the answer says so.  In a process of its own, since SDL's video,
// once up in an earlier test, stays up and answers for any later one.
TEST(GxWindow, AWindowAskedForWithNoDisplayNamedSaysSo) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        GxSetPresentation(GxPresentation::Window);
        std::string reason;
        const bool available = GxDisplayAvailable(reason);
        std::fprintf(stderr, "[%s]\n", reason.c_str());
        std::_Exit(available ? 1 : 0);
      },
      testing::ExitedWithCode(0), "\\[neither DISPLAY nor WAYLAND_DISPLAY is set\\]");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
}  // namespace platform
