#include "turtle/palette.h"

namespace telvaro {

const std::array<QRgb, 16>& Palette() {
  static constexpr std::array<QRgb, 16> kColours = {
      qRgb(0x00, 0x00, 0x00),  // black
      qRgb(0x00, 0x00, 0xFF),  // blue
      qRgb(0x00, 0x80, 0x00),  // green
      qRgb(0x00, 0xFF, 0xFF),  // cyan
      qRgb(0xFF, 0x00, 0x00),  // red
      qRgb(0xFF, 0x00, 0xFF),  // magenta
      qRgb(0xFF, 0xFF, 0x00),  // yellow
      qRgb(0xFF, 0xFF, 0xFF),  // white
      qRgb(0x00, 0xFF, 0x00),  // lime
      qRgb(0x80, 0x80, 0x00),  // olive
      qRgb(0xC0, 0xDC, 0xC0),  // pale green
      qRgb(0x80, 0x00, 0x00),  // maroon
      qRgb(0x80, 0x00, 0x80),  // purple
      qRgb(0x00, 0x80, 0x80),  // teal
      qRgb(0x00, 0x00, 0x80),  // navy
      qRgb(0x80, 0x80, 0x80),  // grey
  };
  return kColours;
}

int PaletteIndex(qint32 number) {
  const int size = int(Palette().size());
  const int remainder = number % size;
  return remainder < 0 ? remainder + size : remainder;
}

}  // namespace telvaro
