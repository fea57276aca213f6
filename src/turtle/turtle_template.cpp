#include "turtle/picture.h"

#include <cstddef>

namespace telvaro {

// The bytes of turtle.png, compiled in by the build (embed_file.cmake).
extern const unsigned char kTurtlePng[];
extern const std::size_t kTurtlePngSize;

const Picture& TurtleTemplate() {
  static const Picture kTemplate =
      DecodePng(QByteArray::fromRawData(reinterpret_cast<const char*>(kTurtlePng), qsizetype(kTurtlePngSize)));
  return kTemplate;
}

}  // namespace telvaro
