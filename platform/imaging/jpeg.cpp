#include "platform/imaging/jpeg.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/imaging/imaging.h"
#include "platform/imaging/wording.h"

namespace platform {
namespace {

// libjpeg-turbo converts 4-byte RGBX rows to YCbCr with its SIMD code, and
// an index maps to such a pixel with one 32-bit store.
constexpr int kColourBytes = 4;
constexpr int kBatchRows = 16;   // one MCU row at 2 x 2 sampling
constexpr std::size_t kOutputBuffer = 256 * 1024;

struct KitErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// Everything libjpeg may still touch when it jumps out: kept off the stack
// of the function that set the jump, so nothing there needs to be volatile.
struct Compression {
  jpeg_compress_struct cinfo;
  KitErrorManager error;
  jpeg_destination_mgr dest;
  int fd = -1;
  int writeErrno = 0;   // of the write that failed
  JOCTET buffer[kOutputBuffer];
};

[[noreturn]] void ExitByJump(j_common_ptr cinfo) {
  auto* error = reinterpret_cast<KitErrorManager*>(cinfo->err);
  std::longjmp(error->jump, 1);
}

void SwallowMessage(j_common_ptr) {}

bool WriteAll(int fd, const JOCTET* data, std::size_t n, int& err) {
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      err = w < 0 ? errno : ENOSPC;
      return false;
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

Compression* OwnerOf(j_compress_ptr cinfo) { return static_cast<Compression*>(cinfo->client_data); }

void InitDestination(j_compress_ptr cinfo) {
  Compression* c = OwnerOf(cinfo);
  c->dest.next_output_byte = c->buffer;
  c->dest.free_in_buffer = kOutputBuffer;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
  Compression* c = OwnerOf(cinfo);
  if (!WriteAll(c->fd, c->buffer, kOutputBuffer, c->writeErrno)) {
    cinfo->err->msg_code = JERR_FILE_WRITE;
    cinfo->err->error_exit(reinterpret_cast<j_common_ptr>(cinfo));
  }
  c->dest.next_output_byte = c->buffer;
  c->dest.free_in_buffer = kOutputBuffer;
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  Compression* c = OwnerOf(cinfo);
  if (!WriteAll(c->fd, c->buffer, kOutputBuffer - c->dest.free_in_buffer, c->writeErrno)) {
    cinfo->err->msg_code = JERR_FILE_WRITE;
    cinfo->err->error_exit(reinterpret_cast<j_common_ptr>(cinfo));
  }
}

// The rows of one batch, already in the encoder's input form.
struct RowBatch {
  std::vector<uint32_t> colourTable;   // index -> RGBX
  uint8_t greyTable[256] = {};
  std::vector<uint8_t> samples;
  JSAMPROW rows[kBatchRows] = {};
};

int FillBatch(const JpegPicture& picture, IndexRowSource& source, RowBatch& batch, int count) {
  const std::size_t w = static_cast<std::size_t>(picture.width);
  for (int r = 0; r < count; ++r) {
    const uint8_t* indexes = nullptr;
    int result = source.NextRow(&indexes);
    if (result != kImagingSuccess) return result;
    uint8_t* out = batch.rows[r];
    if (picture.grey) {
      for (std::size_t x = 0; x < w; ++x) out[x] = batch.greyTable[indexes[x]];
    } else {
      const uint32_t* table = batch.colourTable.data();
      for (std::size_t x = 0; x < w; ++x) std::memcpy(out + x * kColourBytes, &table[indexes[x]], kColourBytes);
    }
  }
  return kImagingSuccess;
}

using imaging_internal::Because;

int ResultOfLibjpegError(Compression& c, std::string& problem) {
  if (c.error.pub.msg_code == JERR_OUT_OF_MEMORY) {
    problem = "cannot be written: not enough memory";
    return kImagingNoMemory;
  }
  // A write that failed, or a picture libjpeg cannot take: either way the
  // JPEG file could not be made.
  if (c.error.pub.msg_code == JERR_FILE_WRITE && c.writeErrno != 0) {
    problem = Because("cannot be written", c.writeErrno);
  } else {
    char text[JMSG_LENGTH_MAX] = {};
    c.error.pub.format_message(reinterpret_cast<j_common_ptr>(&c.cinfo), text);
    problem = std::string("cannot be written: ") + text;
  }
  return kImagingCreateFailed;
}

// Runs the compression; every libjpeg call that can fail is inside the
// jump's reach, and no object with a destructor lives in this frame.
int Compress(Compression& c, const JpegPicture& picture, IndexRowSource& source, RowBatch& batch,
             std::string& problem) {
  jpeg_compress_struct& cinfo = c.cinfo;
  cinfo.err = jpeg_std_error(&c.error.pub);
  c.error.pub.error_exit = ExitByJump;
  c.error.pub.output_message = SwallowMessage;
  cinfo.client_data = &c;   // kept by jpeg_create_compress
  if (setjmp(c.error.jump) != 0) {
    int result = ResultOfLibjpegError(c, problem);
    jpeg_destroy_compress(&cinfo);
    return result;
  }
  jpeg_create_compress(&cinfo);
  c.dest.init_destination = InitDestination;
  c.dest.empty_output_buffer = EmptyOutputBuffer;
  c.dest.term_destination = TermDestination;
  cinfo.dest = &c.dest;

  cinfo.image_width = static_cast<JDIMENSION>(picture.width);
  cinfo.image_height = static_cast<JDIMENSION>(picture.height);
  cinfo.input_components = picture.grey ? 1 : kColourBytes;
  cinfo.in_color_space = picture.grey ? JCS_GRAYSCALE : JCS_EXT_RGBX;
  jpeg_set_defaults(&cinfo);   // also the Huffman tables of Annex K
  jpeg_set_colorspace(&cinfo, picture.grey ? JCS_GRAYSCALE : JCS_YCbCr);

  unsigned int table[64];
  uint16_t q[64];
  for (int t = 0; t < (picture.grey ? 1 : 2); ++t) {
    JpegQuantTable(t, picture.qFactor, q);
    for (int i = 0; i < 64; ++i) table[i] = q[i];
    // Scale 100 keeps the values exactly as computed.
    jpeg_add_quant_table(&cinfo, t, table, 100, TRUE);
  }
  if (!picture.grey) {
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = 2;
    for (int i = 1; i < 3; ++i) {
      cinfo.comp_info[i].h_samp_factor = 1;
      cinfo.comp_info[i].v_samp_factor = 1;
    }
  }
  cinfo.optimize_coding = FALSE;
  cinfo.arith_code = FALSE;
  cinfo.restart_interval = 0;
  cinfo.restart_in_rows = 0;
  cinfo.dct_method = JDCT_ISLOW;
  cinfo.write_JFIF_header = TRUE;
  cinfo.JFIF_major_version = 1;
  cinfo.JFIF_minor_version = 0;
  cinfo.density_unit = 0;
  cinfo.X_density = 0;
  cinfo.Y_density = 0;
  cinfo.write_Adobe_marker = FALSE;

  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JDIMENSION left = cinfo.image_height - cinfo.next_scanline;
    int count = left < static_cast<JDIMENSION>(kBatchRows) ? static_cast<int>(left) : kBatchRows;
    int result = ImagingStopRequested(ImagingWork::Encoding) ? kImagingStopped
                                                              : FillBatch(picture, source, batch, count);
    if (result != kImagingSuccess) {
      problem = result == kImagingStopped ? "was not written: the program was told to stop"
                                          : "cannot be written: the picture's rows ran out";
      jpeg_destroy_compress(&cinfo);
      return result;
    }
    jpeg_write_scanlines(&cinfo, batch.rows, static_cast<JDIMENSION>(count));
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return kImagingSuccess;
}

int PrepareBatch(const JpegPicture& picture, RowBatch& batch) {
  try {
    const std::size_t rowBytes =
        static_cast<std::size_t>(picture.width) * (picture.grey ? 1 : kColourBytes);
    batch.samples.resize(rowBytes * kBatchRows);
    for (int r = 0; r < kBatchRows; ++r) batch.rows[r] = batch.samples.data() + rowBytes * r;
    if (picture.grey) {
      for (int i = 0; i < 256; ++i) batch.greyTable[i] = picture.palette[i][0];
    } else {
      batch.colourTable.resize(256);
      for (int i = 0; i < 256; ++i) {
        const uint8_t rgbx[4] = {picture.palette[i][0], picture.palette[i][1], picture.palette[i][2], 0};
        std::memcpy(&batch.colourTable[i], rgbx, 4);
      }
    }
  } catch (const std::bad_alloc&) {
    return kImagingNoMemory;
  }
  return kImagingSuccess;
}

// The folder part of a host path ("." for a bare name).
std::string FolderOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

int WriteJpegFile(const std::string& hostPath, const JpegPicture& picture, IndexRowSource& rows,
                  std::string& problem) {
  problem.clear();
  if (hostPath.empty()) {
    problem = "cannot be created: the name is empty";
    return kImagingCreateFailed;
  }
  if (hostPath.back() == '/') {
    problem = "cannot be created: the name is a folder's";
    return kImagingCreateFailed;
  }
  if (picture.width <= 0 || picture.height <= 0 || picture.palette == nullptr) {
    problem = "was not written: there is no picture";
    return kImagingNoPicture;
  }

  RowBatch batch;
  int result = PrepareBatch(picture, batch);
  std::unique_ptr<Compression> c(result == kImagingSuccess ? new (std::nothrow) Compression : nullptr);
  if (!c) {
    problem = "cannot be written: not enough memory";
    return kImagingNoMemory;
  }

  std::string work;
  try {
    work = FolderOf(hostPath) + "/.jpeg-XXXXXX";
  } catch (const std::bad_alloc&) {
    problem = "cannot be written: not enough memory";
    return kImagingNoMemory;
  }
  // mkostemp creates the work file with O_EXCL and mode 0600.
  c->fd = ::mkostemp(work.data(), O_CLOEXEC);
  if (c->fd < 0) {
    // The work file's name is ours; a missing one is the output's folder.
    problem = errno == ENOENT ? "cannot be created: its folder does not exist" : Because("cannot be created", errno);
    return kImagingCreateFailed;
  }

  result = Compress(*c, picture, rows, batch, problem);
  if (result == kImagingSuccess) {
    // The finished file gets the permissions of any newly created file.
    mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(c->fd, 0666 & ~mask) != 0) {
      problem = Because("cannot be written", errno);
      result = kImagingCreateFailed;
    }
  }
  if (::close(c->fd) != 0 && result == kImagingSuccess) {
    problem = Because("cannot be written", errno);
    result = kImagingCreateFailed;
  }
  c->fd = -1;
  // The last moment a stop can keep the file from being written.
  if (result == kImagingSuccess && ImagingStopRequested(ImagingWork::Finishing)) {
    problem = "was not written: the program was told to stop";
    result = kImagingStopped;
  }
  if (result == kImagingSuccess && ::rename(work.c_str(), hostPath.c_str()) != 0) {
    problem = Because("cannot be written", errno);
    result = kImagingCreateFailed;
  }
  if (result != kImagingSuccess) ::unlink(work.c_str());
  return result;
}

}  // namespace platform
