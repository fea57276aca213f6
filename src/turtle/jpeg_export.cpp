#include "turtle/jpeg_export.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <jerror.h>

#include "files/checked_file.h"

namespace telvaro {

namespace {

constexpr std::size_t kFirstBufferSize = 64 * 1024;

// libjpeg's error manager with a way back: its default error_exit ends the
// process. Trivially destructible, as libjpeg leaves frames by longjmp.
struct JpegFailure {
  jpeg_error_mgr manager;
  std::jmp_buf back;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnJpegError(j_common_ptr info) {
  auto* failure = reinterpret_cast<JpegFailure*>(info->err);
  failure->manager.format_message(info, failure->message);
  std::longjmp(failure->back, 1);
}

// Collects the encoded bytes in one growing buffer that this side owns.
// libjpeg's own memory destination keeps its latest buffer to itself until
// the end, so after an error exit that buffer could not be released.
struct MemoryDestination {
  jpeg_destination_mgr manager;  // first member: libjpeg hands back its address
  unsigned char* data = nullptr;
  std::size_t capacity = 0;

  MemoryDestination();
  ~MemoryDestination() { std::free(data); }
  MemoryDestination(const MemoryDestination&) = delete;
  MemoryDestination& operator=(const MemoryDestination&) = delete;
  std::size_t Size() const { return capacity - manager.free_in_buffer; }
};

MemoryDestination& DestinationOf(j_compress_ptr info) { return *reinterpret_cast<MemoryDestination*>(info->dest); }

void StartBuffer(j_compress_ptr info) {
  MemoryDestination& d = DestinationOf(info);
  if (!d.data) {
    d.data = static_cast<unsigned char*>(std::malloc(kFirstBufferSize));
    if (!d.data) ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
    d.capacity = kFirstBufferSize;
  }
  d.manager.next_output_byte = d.data;
  d.manager.free_in_buffer = d.capacity;
}

boolean GrowBuffer(j_compress_ptr info) {
  MemoryDestination& d = DestinationOf(info);
  auto* grown = static_cast<unsigned char*>(std::realloc(d.data, d.capacity * 2));
  if (!grown) ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
  d.data = grown;
  d.manager.next_output_byte = d.data + d.capacity;
  d.manager.free_in_buffer = d.capacity;
  d.capacity *= 2;
  return TRUE;
}

void EndBuffer(j_compress_ptr) {}

MemoryDestination::MemoryDestination() : manager{} {
  manager.init_destination = StartBuffer;
  manager.empty_output_buffer = GrowBuffer;
  manager.term_destination = EndBuffer;
}

// Returns false with the reason in failure.message. libjpeg leaves this frame
// by longjmp, so it holds only trivially destructible locals; the rows come
// from `rgb` and the bytes go to `out`, both in the caller's frame.
bool Compress(jpeg_compress_struct& info, JpegFailure& failure, const QImage& rgb, MemoryDestination& out) {
  if (setjmp(failure.back)) return false;
  jpeg_create_compress(&info);
  info.dest = &out.manager;
  info.image_width = JDIMENSION(rgb.width());
  info.image_height = JDIMENSION(rgb.height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // libjpeg only reads the row; its API predates const.
    JSAMPROW row = const_cast<JSAMPLE*>(rgb.constScanLine(int(info.next_scanline)));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  return true;
}

bool EncodeJpeg(const QImage& image, QByteArray* jpeg, QString* error) {
  // Three bytes R, G, B per pixel whatever the byte order of the machine.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  jpeg_compress_struct info{};
  JpegFailure failure;
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = OnJpegError;
  MemoryDestination bytes;
  const bool done = Compress(info, failure, rgb, bytes);
  jpeg_destroy_compress(&info);
  if (done) {
    *jpeg = QByteArray(reinterpret_cast<const char*>(bytes.data), qsizetype(bytes.Size()));
  } else if (error) {
    *error = QString::fromLocal8Bit(failure.message);
  }
  return done;
}

}  // namespace

bool SaveJpeg(const QImage& image, const QString& path, QString* error) {
  QByteArray jpeg;
  if (!EncodeJpeg(image, &jpeg, error)) return false;
  return WriteFileChecked(path, jpeg, error);
}

}  // namespace telvaro
