#include "platform/gx/window.h"

#include <SDL2/SDL.h>

#include <cstdlib>

#include "platform/console/console.h"
#include "platform/console/mouse.h"
#include "platform/gx/keymap.h"
#include "platform/gx/kit.h"
#include "platform/runtime/runtime.h"

namespace platform {
namespace {

bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

class Window final : public WindowInput {
 public:
  GxPresentation presentation = GxPresentation::Auto;
  std::string title = "Tallowick";

  bool Open() const noexcept { return window_ != nullptr; }

  bool Available(std::string& reason) {
    if (presentation == GxPresentation::Memory) return true;
    if (!Wanted()) {
      reason = "neither DISPLAY nor WAYLAND_DISPLAY is set";
      return false;
    }
    if (StartVideo()) return true;
    if (!EnvSet("SDL_VIDEODRIVER") && !EnvSet("WAYLAND_DISPLAY")) {
      // A window asked for whatever the environment says may have no
      // display named at all.
      const char* display = std::getenv("DISPLAY");
      reason = display != nullptr ? std::string("the X display ") + display + " does not answer"
                                  : "neither DISPLAY nor WAYLAND_DISPLAY is set";
      return false;
    }
    reason = SDL_GetError();
    if (reason.empty()) reason = "the display did not answer";
    return false;
  }

  void Follow() {
    if (!GxGraphicsActive()) {
      Close();
      return;
    }
    if (!Wanted()) {
      Close();
      return;
    }
    const int w = GxScreenWidth(), h = GxScreenHeight();
    if (window_ == nullptr) {
      if (!StartVideo()) return;
      window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_SHOWN);
      if (window_ == nullptr) return;
      SDL_ShowCursor(SDL_DISABLE);  // the program draws its own pointer
      SDL_StartTextInput();
      mouseWasAttached_ = MousePresent();
      MouseDeviceAttached(true);
      buttons_ = 0;
      SetWindowInput(this);
    } else {
      SDL_SetWindowSize(window_, w, h);
    }
    DropFrame();
    shown_ = ~uint64_t{0};
    Present();
  }

  void Close() noexcept {
    if (window_ == nullptr) return;
    SetWindowInput(nullptr);
    DropFrame();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    MouseDeviceAttached(mouseWasAttached_);
  }

  void Present() override {
    if (window_ == nullptr || !GxGraphicsActive()) return;
    const uint64_t generation = GxScreenGeneration();
    if (generation == shown_) return;
    if (!MakeFrame()) return;
    uint8_t dac[768];
    ReadDacRegisters(0, 256, dac);
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i) {
      // 6-bit DAC values spread over 8 bits, 63 giving 255.
      auto wide = [](uint8_t v) { return static_cast<Uint8>((v << 2) | (v >> 4)); };
      colours[i] = SDL_Color{wide(dac[i * 3]), wide(dac[i * 3 + 1]), wide(dac[i * 3 + 2]), 255};
    }
    SDL_SetPaletteColors(frame_->format->palette, colours, 0, 256);
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (target == nullptr) return;
    SDL_BlitSurface(frame_, nullptr, target, nullptr);
    SDL_UpdateWindowSurface(window_);
    shown_ = generation;
  }

  bool Wait(int timeoutMs) override {
    if (window_ == nullptr) return false;
    SDL_Event e;
    bool any = false;
    if (SDL_WaitEventTimeout(&e, timeoutMs < 0 ? 0 : timeoutMs) != 0) {
      any = Handle(e) || any;
      while (SDL_PollEvent(&e) != 0) any = Handle(e) || any;
    }
    Present();
    if (closeAsked_) {
      closeAsked_ = false;
      Halt(255);  // as SIGTERM: the exit chain still runs
    }
    return any;
  }

  void Pump() noexcept {
    if (window_ == nullptr) return;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) Handle(e);
  }

  void Warp(int x, int y) noexcept {
    if (window_ != nullptr && SDL_GetMouseFocus() == window_) SDL_WarpMouseInWindow(window_, x, y);
  }

 private:
  SDL_Window* window_ = nullptr;
  SDL_Surface* frame_ = nullptr;
  const uint8_t* framePixels_ = nullptr;
  bool videoUp_ = false;
  uint64_t shown_ = ~uint64_t{0};
  uint8_t buttons_ = 0;
  bool mouseWasAttached_ = false;
  bool closeAsked_ = false;
  bool dropText_ = false;

  bool Wanted() const noexcept {
    switch (presentation) {
      case GxPresentation::Memory: return false;
      case GxPresentation::Window: return true;
      case GxPresentation::Auto: break;
    }
    return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY") || EnvSet("SDL_VIDEODRIVER");
  }

  // Once up, SDL's video stays up for the rest of the run: shutting it down
  // unloads the X libraries it loaded, and with them what the leak checker
  // needs to tell their caches from leaks.
  bool StartVideo() noexcept {
    if (videoUp_) return true;
    // The runtime handles SIGINT and SIGTERM itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // With only an X display named, only X is tried: the Wayland client
    // library would print its own complaint first.
    if (!EnvSet("SDL_VIDEODRIVER") && !EnvSet("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    videoUp_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // When the display named does not answer, SDL falls back to a driver
    // that shows nothing (offscreen); a window there would never be seen,
    // so that is no display, unless SDL_VIDEODRIVER asked for it.
    if (videoUp_ && !EnvSet("SDL_VIDEODRIVER") && !ShowsWindows(SDL_GetCurrentVideoDriver())) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      videoUp_ = false;
      SDL_SetError("the Wayland display does not answer");
    }
    return videoUp_;
  }

  static bool ShowsWindows(const char* driver) noexcept {
    const std::string name = driver != nullptr ? driver : "";
    return name == "x11" || name == "wayland";
  }

  // An 8-bit paletted surface over the kit's frame buffer, made again when
  // a mode set moved the buffer.
  bool MakeFrame() noexcept {
    const uint8_t* pixels = GxScreenPixels();
    if (frame_ != nullptr && pixels == framePixels_ && frame_->w == GxScreenWidth() && frame_->h == GxScreenHeight())
      return true;
    DropFrame();
    if (pixels == nullptr) return false;
    frame_ = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(pixels), GxScreenWidth(), GxScreenHeight(), 8,
                                                GxScreenWidth(), SDL_PIXELFORMAT_INDEX8);
    framePixels_ = pixels;
    return frame_ != nullptr;
  }

  void DropFrame() noexcept {
    if (frame_ != nullptr) SDL_FreeSurface(frame_);
    frame_ = nullptr;
    framePixels_ = nullptr;
  }

  static uint8_t ButtonBit(uint8_t sdlButton) noexcept {
    switch (sdlButton) {
      case SDL_BUTTON_LEFT: return 1;
      case SDL_BUTTON_RIGHT: return 2;
      default: return 0;
    }
  }

  // One event into the key queue or the mouse driver; true when it was input.
  bool Handle(const SDL_Event& e) noexcept {
    switch (e.type) {
      case SDL_QUIT:
        closeAsked_ = true;
        return true;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) closeAsked_ = true;
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          shown_ = ~uint64_t{0};
        return false;
      case SDL_MOUSEMOTION:
        MouseDevicePixel(e.motion.x, e.motion.y, buttons_);
        return true;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const uint8_t bit = ButtonBit(e.button.button);
        if (e.type == SDL_MOUSEBUTTONDOWN) {
          buttons_ |= bit;
        } else {
          buttons_ &= static_cast<uint8_t>(~bit);
        }
        MouseDevicePixel(e.button.x, e.button.y, buttons_);
        return true;
      }
      case SDL_KEYDOWN: {
        BiosKey key;
        dropText_ = false;
        if (GxKeyFromPress(e.key.keysym.sym, e.key.keysym.mod, key)) {
          PushKey(key);
          dropText_ = true;  // a text event for the same press is not a second key
          return true;
        }
        return false;
      }
      case SDL_TEXTINPUT: {
        if (dropText_) {
          dropText_ = false;
          return false;
        }
        bool any = false;
        try {
          for (const BiosKey& k : GxKeysFromText(e.text.text)) {
            PushKey(k);
            any = true;
          }
        } catch (...) {
        }
        return any;
      }
      default:
        return false;
    }
  }
};

Window& W() noexcept {
  static Window window;
  return window;
}

}  // namespace

void GxSetPresentation(GxPresentation presentation) noexcept { W().presentation = presentation; }
bool GxWindowOpen() noexcept { return W().Open(); }
bool GxDisplayAvailable(std::string& reason) { return W().Available(reason); }

void GxSetWindowTitle(const std::string& title) {
  W().title = title;
}

void GxPresent() noexcept {
  try {
    W().Present();
  } catch (...) {
  }
}

void GxPumpEvents() noexcept { W().Pump(); }
void GxWarpPointer(int x, int y) noexcept { W().Warp(x, y); }
void GxWindowFollowMode() { W().Follow(); }

}  // namespace platform
