/*
 * Ties the piano's notes to computer keys through two constant tables, one with a row for each
 * note and one from hardware key codes to US key names. A key press is meant to go through
 * UsLayoutKey first and its result through KeyToNote, so that the piano keeps its shape on the
 * keyboard whatever layout is active. Nothing here keeps state between calls.
 */
#include "shell/music_editor/piano_keys.h"

#include <QGuiApplication>

#include <algorithm>
#include <array>

namespace telvaro {
namespace {

// Rows run from note 48 to 83 in steps of one, because FindPianoKey uses the note's distance from
// the lowest as the index. A gap or a swapped row would return the wrong key.
constexpr PianoKey kPianoKeys[] = {
    {48, false, 25, Qt::Key_Q, "q"},           {49, true, 48, Qt::Key_2, "2"},
    {50, false, 59, Qt::Key_W, "w"},           {51, true, 82, Qt::Key_3, "3"},
    {52, false, 93, Qt::Key_E, "e"},           {53, false, 127, Qt::Key_R, "r"},
    {54, true, 150, Qt::Key_5, "5"},           {55, false, 161, Qt::Key_T, "t"},
    {56, true, 184, Qt::Key_6, "6"},           {57, false, 195, Qt::Key_Y, "y"},
    {58, true, 218, Qt::Key_7, "7"},           {59, false, 229, Qt::Key_U, "u"},
    {60, false, 259, Qt::Key_I, "i"},          {61, true, 282, Qt::Key_9, "9"},
    {62, false, 293, Qt::Key_O, "o"},          {63, true, 316, Qt::Key_0, "0"},
    {64, false, 327, Qt::Key_P, "p"},          {65, false, 361, Qt::Key_BracketLeft, "["},
    {66, true, 384, Qt::Key_Equal, "="},       {67, false, 395, Qt::Key_BracketRight, "]"},
    {68, true, 418, Qt::Key_A, "a"},           {69, false, 429, Qt::Key_Z, "z"},
    {70, true, 452, Qt::Key_S, "s"},           {71, false, 463, Qt::Key_X, "x"},
    {72, false, 497, Qt::Key_C, "c"},          {73, true, 520, Qt::Key_F, "f"},
    {74, false, 531, Qt::Key_V, "v"},          {75, true, 553, Qt::Key_G, "g"},
    {76, false, 565, Qt::Key_B, "b"},          {77, false, 599, Qt::Key_N, "n"},
    {78, true, 622, Qt::Key_J, "j"},           {79, false, 633, Qt::Key_M, "m"},
    {80, true, 656, Qt::Key_K, "k"},           {81, false, 667, Qt::Key_Comma, ","},
    {82, true, 690, Qt::Key_L, "l"},           {83, false, 701, Qt::Key_Period, "."},
};

// X11 key codes (evdev numbering plus 8, which Wayland compositors use as
// well) of the keys of the main block, by their US names.
struct KeyCode {
  quint32 code;
  Qt::Key key;
};

// Keys that play no note are listed too. Without the row for 40, a Dvorak keyboard would report
// that key as E and sound note 52.
constexpr KeyCode kKeyCodes[] = {
    {10, Qt::Key_1},  {11, Qt::Key_2},  {12, Qt::Key_3},  {13, Qt::Key_4},  {14, Qt::Key_5},
    {15, Qt::Key_6},  {16, Qt::Key_7},  {17, Qt::Key_8},  {18, Qt::Key_9},  {19, Qt::Key_0},
    {20, Qt::Key_Minus}, {21, Qt::Key_Equal},
    {24, Qt::Key_Q},  {25, Qt::Key_W},  {26, Qt::Key_E},  {27, Qt::Key_R},  {28, Qt::Key_T},
    {29, Qt::Key_Y},  {30, Qt::Key_U},  {31, Qt::Key_I},  {32, Qt::Key_O},  {33, Qt::Key_P},
    {34, Qt::Key_BracketLeft}, {35, Qt::Key_BracketRight},
    {38, Qt::Key_A},  {39, Qt::Key_S},  {40, Qt::Key_D},  {41, Qt::Key_F},  {42, Qt::Key_G},
    {43, Qt::Key_H},  {44, Qt::Key_J},  {45, Qt::Key_K},  {46, Qt::Key_L},  {47, Qt::Key_Semicolon},
    {48, Qt::Key_Apostrophe},
    {52, Qt::Key_Z},  {53, Qt::Key_X},  {54, Qt::Key_C},  {55, Qt::Key_V},  {56, Qt::Key_B},
    {57, Qt::Key_N},  {58, Qt::Key_M},  {59, Qt::Key_Comma}, {60, Qt::Key_Period}, {61, Qt::Key_Slash},
    {65, Qt::Key_Space},
};

// Other platforms number their scan codes differently, so the table would name wrong keys there.
bool KeyCodesArePositions() {
  const QString platform = QGuiApplication::platformName();
  return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

}  // namespace

// The span views a static array and stays valid for the whole run.
std::span<const PianoKey> PianoKeys() { return kPianoKeys; }

// Null outside the piano's range, which includes 0 for a rest. Note 60 is row 12.
const PianoKey* FindPianoKey(int note) {
  if (note < kLowestPianoNote || note > kHighestPianoNote) return nullptr;
  return &kPianoKeys[note - kLowestPianoNote];
}

// Expects a key named by its US position. Gives 0 when the key plays nothing, as with D; Z gives
// 69.
int KeyToNote(Qt::Key usKey) {
  const auto it = std::find_if(std::begin(kPianoKeys), std::end(kPianoKeys),
                               [usKey](const PianoKey& key) { return key.pcKey == usKey; });
  return it == std::end(kPianoKeys) ? 0 : it->note;
}

// On a French keyboard the key marked A has code 24 and becomes Q, note 48; by its own letter it
// would be note 68.
Qt::Key UsLayoutKey(const QKeyEvent& event) {
  if (event.nativeScanCode() != 0 && KeyCodesArePositions()) {
    for (const KeyCode& entry : kKeyCodes)
      if (entry.code == event.nativeScanCode()) return entry.key;
  }
  // Reached without a scan code, as in synthesized events, on other platforms, and for keys
  // outside the table, such as the arrows; the active layout then decides.
  return Qt::Key(event.key());
}

}  // namespace telvaro
