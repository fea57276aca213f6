#pragma once

#include <QRgb>

#include <array>

namespace telvaro {

// The 16 pen colours, indexed as the pencolor command numbers them.
const std::array<QRgb, 16>& Palette();

// The palette index a pencolor number selects: the remainder of division by
// 16, taken non-negative, so -1 selects 15 like 15 and 31 do.
int PaletteIndex(qint32 number);

}  // namespace telvaro
