// The imaging kit's JPEG writer: rows of palette indexes in, a baseline
// JFIF file out, through libjpeg-turbo.  libjpeg's failures come back as
// imaging result codes.  The file is written under a hidden work name in the
// output's folder and renamed to its name only once it is complete, so a
// failure at any point leaves no output file (and an older file of that
// name as it was).
#pragma once
#include <cstdint>
#include <string>

namespace platform {

// Where the writer takes its rows from, top to bottom.
class IndexRowSource {
 public:
  virtual ~IndexRowSource() = default;
  // Points *row at the next row of indexes; 1 or an imaging result code.
  virtual int NextRow(const uint8_t** row) = 0;
};

struct JpegPicture {
  int width = 0;
  int height = 0;
  const uint8_t (*palette)[3] = nullptr;   // 256 entries R, G, B
  bool grey = false;                       // one component (from R)
  int qFactor = 70;
};

// 1 or an imaging result code, with `problem` saying why, worded to follow
// the output's name ("cannot be written: No space left on device").  The
// program told to end meanwhile (it is asked before every batch of rows and
// before the finished file takes its name) gives kImagingStopped.
int WriteJpegFile(const std::string& hostPath, const JpegPicture& picture, IndexRowSource& rows,
                  std::string& problem);

}  // namespace platform
