#pragma once

#include <cstdint>
#include <string_view>

namespace telvaro::rtf {

// The control words the reader acts on; every other word is ignored.
enum class Word : std::uint8_t {
  kUnknown,
  // Document and character set.
  kAnsi, kMac, kPc, kPca, kAnsiCodePage, kDefaultFont, kUnicodeSkip, kUnicode, kBinary,
  // Destinations read for their content.
  kFontTable, kColorTable, kPicture, kShapePicture, kFieldResult,
  // Destinations whose content is never shown.
  kSkippedDestination,
  // Font table and colour table entries.
  kFontCharset, kFontCodePage, kRed, kGreen, kBlue,
  // Character formatting.
  kPlain, kFont, kFontSize, kBold, kItalic, kUnderline, kUnderlineNone, kStrike,
  kForeground, kBackground, kHidden, kSuperscript, kSubscript, kNoSuperSub,
  // Paragraph formatting.
  kParagraphDefault, kAlignLeft, kAlignCenter, kAlignRight, kAlignJustify,
  kLeftIndent, kRightIndent, kFirstIndent, kSpaceBefore, kSpaceAfter, kInTable,
  // Breaks and special characters.
  kParagraph, kLine, kTab, kEmDash, kEnDash, kBullet, kLeftQuote, kRightQuote,
  kLeftDoubleQuote, kRightDoubleQuote, kEmSpace, kEnSpace, kQuarterEmSpace,
  kZeroWidthJoiner, kZeroWidthNonJoiner, kLeftToRightMark, kRightToLeftMark,
  // Tables.
  kRowDefaults, kRowLeft, kCellRight, kCell, kRow, kNestedCell, kNestedRow,
  // Pictures.
  kPngBlip, kJpegBlip, kPictureWidth, kPictureHeight, kPictureWidthGoal,
  kPictureHeightGoal, kPictureScaleX, kPictureScaleY,
};

Word LookUpWord(std::string_view name);

}  // namespace telvaro::rtf
