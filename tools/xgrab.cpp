// xgrab: the pixels of an X window as a binary PPM on standard output, so
// that the end-to-end tests can wait for what a graphical program shows.
//   xgrab WINDOW_ID
// WINDOW_ID is decimal or 0x-hexadecimal, as xdotool prints it.  The
// display is $DISPLAY.  Exit code 1 when the window cannot be read, 3 when
// there is no such window (any more).
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// How a channel's bits sit in a pixel value: its mask, the position of its
// lowest set bit and its largest value, for turning a pixel value into 8
// bits of that channel.  The same for every pixel of an image.
struct ChannelBits {
  unsigned long mask = 0;
  int shift = 0;
  unsigned long max = 0;
};

ChannelBits BitsOf(unsigned long mask) {
  ChannelBits c;
  c.mask = mask;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++c.shift;
  }
  c.max = mask;
  return c;
}

unsigned Channel(unsigned long pixel, const ChannelBits& c) {
  if (c.mask == 0) return 0;
  const unsigned long v = (pixel & c.mask) >> c.shift;
  return static_cast<unsigned>(v * 255 / c.max);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: xgrab WINDOW_ID\n");
    return 2;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "xgrab: cannot open the display\n");
    return 1;
  }
  // A window that is gone makes Xlib report an error; it must not end the
  // test's helper with a message of Xlib's own.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  XWindowAttributes attrs{};
  if (XGetWindowAttributes(display, window, &attrs) == 0 || attrs.width <= 0 || attrs.height <= 0) {
    std::fprintf(stderr, "xgrab: no window %s\n", argv[1]);
    XCloseDisplay(display);
    return 3;
  }
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attrs.width),
                            static_cast<unsigned>(attrs.height), AllPlanes, ZPixmap);
  if (image == nullptr) {
    std::fprintf(stderr, "xgrab: window %s cannot be read\n", argv[1]);
    XCloseDisplay(display);
    return 1;
  }
  std::vector<unsigned char> rgb(static_cast<size_t>(attrs.width) * static_cast<size_t>(attrs.height) * 3);
  const ChannelBits red = BitsOf(image->red_mask), green = BitsOf(image->green_mask),
                    blue = BitsOf(image->blue_mask);
  size_t n = 0;
  for (int y = 0; y < attrs.height; ++y)
    for (int x = 0; x < attrs.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      rgb[n++] = static_cast<unsigned char>(Channel(p, red));
      rgb[n++] = static_cast<unsigned char>(Channel(p, green));
      rgb[n++] = static_cast<unsigned char>(Channel(p, blue));
    }
  std::printf("P6\n%d %d\n255\n", attrs.width, attrs.height);
  std::fwrite(rgb.data(), 1, rgb.size(), stdout);
  XDestroyImage(image);
  XCloseDisplay(display);
  return 0;
}
