// Icons: the icon file "ZQWIN.ICO" and the Canvas's icon and area
// operations (defined in icons.cpp: the five-entry named icon cache, flood
// fill, scrolling, saving and restoring a rectangle, bevels, the scroll bar
// and its thumbs).
//
// The icon file is a plain sequence of 900-byte Icons, no header; record n
// (from 0) starts at byte 900 n.  The toolkit reads records 1 and 2 (the
// released and pressed pictures of an IconButton of kind 3), 5 and 6 (kind
// 4) and 9 (the corner picture of every window frame).
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "gfxui/screen_services.h"

namespace gfxui {

constexpr std::string_view kIconFileName = "ZQWIN.ICO";
constexpr int kFrameIconRecord = 9;

// Reads record `record` of an icon file (a DOS path) into `icon`; 0 or the
// DOS error (100 when the file ends before the record is whole).  On an
// error `icon` is left as it was.
int ReadIconRecord(std::string_view dosPath, int record, Icon& icon);

// The pictures the UI layer takes from the icon file at its start.
struct ButtonIconSet {
  std::unique_ptr<Icon> released3, pressed3;  // records 1 and 2
  std::unique_ptr<Icon> released4, pressed4;  // records 5 and 6
};

// Reads DataDir + "ZQWIN.ICO": records 1, 2, 5 and 6 into `set` and record
// 9 into FrameIcon.  False (and nothing read) when the file cannot be
// opened.  A record the file does not hold whole stays nil (FrameIcon
// unchanged), so a short file gives what it has and never garbage.
bool ReadIconFile(ButtonIconSet& set);

}  // namespace gfxui
