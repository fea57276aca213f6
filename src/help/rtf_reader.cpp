/*
 * Turns the bytes of a help file into a QTextDocument and reports how many pieces were cut. Input
 * that starts with "{\rtf" goes through Reader, which walks the bytes once: braces push and pop
 * group states, control words change the top state or emit characters, and other bytes are decoded
 * as text, font names, colour entries or picture digits. Shown characters pass through Char and
 * Put, where Sync first brings rtf::DocumentBuilder in line with the group state if dirty_ is set.
 * Code that changes formatting must therefore set dirty_ rather than call the builder. Other input
 * is decoded as plain text and held to the same bounds.
 */
#include "help/rtf_reader.h"

#include <QByteArrayView>
#include <QColor>
#include <QImage>
#include <QStringDecoder>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "help/rtf_control_words.h"
#include "help/rtf_document_builder.h"
#include "interpreter/program_file.h"

namespace telvaro {

namespace {

using rtf::Word;

// Groups nested deeper than this share the state of the deepest one:
// their formatting words are ignored, their text is kept.
constexpr int kMaxGroupDepth = 256;
// Longer names are no control words the reader knows.
constexpr std::size_t kMaxWordLength = 32;
// The largest int. ReadWord clamps to it after each digit while counting in 64 bits, so neither
// the multiplication nor the final negation and cast can overflow.
constexpr std::int64_t kMaxParameter = 0x7fffffff;
// A font name longer than this is cut; formats copy it for every run.
constexpr int kMaxFontNameLength = 128;
constexpr int kMaxTwips = 31680;  // 22 inches
// Cell edges beyond this many are ignored, so a row definition cannot grow without bound; the
// builder keeps no more columns than this either.
constexpr int kMaxColumnDefinitions = 64;
// In pixels, applied after scaling.
constexpr double kMaxPictureSide = 10000;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Returns -1 for a character that is no hex digit; callers use that to stop or to skip the
// character.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// With both ends bounded, differences such as a cell edge minus the row's left edge stay far
// inside an int.
int ClampTwips(int twips) { return std::clamp(twips, -kMaxTwips, kMaxTwips); }

// Character formatting of one group. Sync compares it as a whole with what the builder last got,
// so a field added here takes part in that comparison through the defaulted operator.
struct CharState {
  int font = -1;
  int halfPoints = 0;  // 0: the document's default size
  int foreground = 0;  // colour table index; 0 is the automatic colour
  int background = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  bool hidden = false;
  QTextCharFormat::VerticalAlignment vertical = QTextCharFormat::AlignNormal;

  bool operator==(const CharState&) const = default;
};

// Paragraph formatting of one group. It is read when a paragraph or cell ends, while inTable is
// read by Sync before content to decide whether a row is opened or the table closed.
struct ParaState {
  Qt::Alignment alignment = Qt::AlignLeft;
  int leftIndent = 0;  // twips, as all lengths here
  int rightIndent = 0;
  int firstIndent = 0;
  int spaceBefore = 0;
  int spaceAfter = 0;
  bool inTable = false;
};

// Where the characters of a group go: into the document, into a font's name, nowhere but for the
// ';' that ends a colour, or into picture data as hex digits.
enum class Destination : std::uint8_t { kText, kFontTable, kColorTable, kPicture };

// Everything a closing brace undoes. A nested group starts as a copy of its parent, so it inherits
// the destination and the fallback length too.
struct GroupState {
  CharState chars;
  ParaState para;
  Destination destination = Destination::kText;
  int unicodeSkip = 1;
};

struct FontEntry {
  QString name;
  bool nameDone = false;
  // From \cpg, else from \fcharset; 0: the document's code page.
  int codePage = 0;
  int charsetCodePage = 0;
};

// The picture being read. Its data may come as hex digits, as \bin bytes or both, and is decoded
// only when its group ends.
struct Picture {
  enum class Kind { kOther, kPng, kJpeg };
  bool active = false;
  // The size of the group stack when the picture began; the picture ends once the stack is
  // smaller.
  std::size_t depth = 0;
  Kind kind = Kind::kOther;
  QByteArray data;
  // The first hex digit of a byte whose second has not come yet, or -1.
  int pendingNibble = -1;
  int width = 0;
  int height = 0;
  // The goals are in twips and win over width and height, which are used as pixels; the scales are
  // percentages.
  int widthGoal = 0;
  int heightGoal = 0;
  int scaleX = 100;
  int scaleY = 100;
};

// The upper half of a single-byte code page.
using CodePageTable = std::array<char16_t, 128>;

// 0 means the charset is not known here, and DecodeUpper then falls back to the document's code
// page.
int CodePageOfCharset(int charset) {
  switch (charset) {
    case 0: return 1252;
    case 2: return 1252;  // Symbol: shown as its Latin look-alikes
    case 77: return 10000;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;
  }
}

// Decoder names of the single-byte code pages the reader decodes; other code
// pages are read as Windows-1252.
QByteArray DecoderName(int codePage) {
  if ((codePage >= 1250 && codePage <= 1258) || codePage == 874) return "windows-" + QByteArray::number(codePage);
  switch (codePage) {
    case 437: case 737: case 775: case 850: case 852: case 855: case 857:
    case 860: case 861: case 862: case 863: case 864: case 865: case 866: case 869:
      return "IBM" + QByteArray::number(codePage);
    case 10000: return "macintosh";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    default: return {};
  }
}

// Fills the table by decoding each upper byte on its own, so byte 0xe9 lands in entry 105. A byte
// that does not give exactly one UTF-16 unit becomes U+FFFD. Returns false, with the table
// untouched, when there is no such decoder.
bool BuildTable(const QByteArray& decoderName, CodePageTable& table) {
  if (decoderName.isEmpty()) return false;
  // Which names Qt can decode beyond its built-in encodings depends on how it was built, so
  // callers need a fallback.
  QStringDecoder decoder(decoderName.constData());
  if (!decoder.isValid()) return false;
  for (int b = 0x80; b <= 0xff; ++b) {
    const char byte = char(b);
    const QString decoded = decoder.decode(QByteArrayView(&byte, 1));
    // Each byte stands alone; a state left over from one must not colour the next.
    decoder.resetState();
    table[b - 0x80] = decoded.size() == 1 ? decoded[0].unicode() : u'\ufffd';
  }
  return true;
}

// One pass over one RTF document. It keeps a pointer into the caller's bytes and a reference to
// the document, so both must outlive it, and Read is meant to be called once.
class Reader {
 public:
  Reader(QByteArrayView bytes, QTextDocument& document, const QString& cutNote)
      : data_(bytes.data()), size_(bytes.size()), document_(document), builder_(document, cutNote) {
    // A base entry below the document's outermost group, so State() has something to return even
    // before the first brace; CloseGroup never pops it. Inside the outermost group the stack thus
    // holds two entries.
    groups_.emplace_back();
  }

  // Returns how many paragraphs and tables were cut.
  int Read() {
    // Once the builder has cut the document it takes nothing more, so the rest is not parsed.
    while (pos_ < size_ && !builder_.Full()) {
      const char c = data_[pos_++];
      switch (c) {
        case '{': OpenGroup(); break;
        case '}': CloseGroup(); break;
        case '\\': ReadControl(); break;
        // Raw line ends in RTF only wrap the source; paragraphs end at control words or at a
        // backslash before a line end.
        case '\r': case '\n': case '\0': break;
        default: TextByte(static_cast<unsigned char>(c)); break;
      }
    }
    if (picture_.active) FinishPicture();
    // Must come before Finish, so that the replacement character still joins the last paragraph.
    DropSurrogate();
    builder_.Finish(BlockFormat());
    return builder_.Cuts();
  }

 private:
  // The reference is good only until a group is pushed or popped.
  GroupState& State() { return groups_.back(); }
  bool InText() { return State().destination == Destination::kText; }
  // Below the document's outermost group; a destination word there would
  // swallow the whole document.
  bool InsideRootGroup() const { return groups_.size() > 2 || overflowDepth_ > 0; }

  void OpenGroup() {
    pendingSkip_ = 0;
    if (groups_.size() < kMaxGroupDepth) {
      // The copy equals its parent, so the builder is still in line and dirty_ need not be set.
      groups_.push_back(groups_.back());
    } else {
      // Only counted, so that the matching closing brace does not pop a state that belongs to an
      // outer group. With the base entry, 255 nested groups fill the stack and the next one lands
      // here.
      ++overflowDepth_;
    }
  }

  void CloseGroup() {
    pendingSkip_ = 0;
    if (overflowDepth_ > 0) {
      --overflowDepth_;
      return;
    }
    if (groups_.size() <= 1) return;  // an unmatched brace
    groups_.pop_back();
    // The enclosing group's formatting is back in force and may differ from what the builder last
    // got.
    dirty_ = true;
    // Runs after the pop, because FinishPicture places the picture by the state of the enclosing
    // group.
    if (picture_.active && groups_.size() < picture_.depth) FinishPicture();
  }

  // Skips the rest of the current group, its nested groups included.
  void SkipGroup() {
    pendingSkip_ = 0;
    // The current group's own opening brace was already read.
    std::int64_t depth = 1;
    while (pos_ < size_) {
      const char c = data_[pos_++];
      if (c == '{') {
        ++depth;
      } else if (c == '}') {
        if (--depth == 0) {
          // Goes through CloseGroup rather than just returning, so that the group stack or
          // overflowDepth_ stays in balance with the braces.
          CloseGroup();
          return;
        }
      } else if (c == '\\' && pos_ < size_) {
        if (IsLetter(data_[pos_])) {
          const ControlWord word = ReadWord();
          // Binary data may hold bytes that look like braces, so it is jumped over by its length.
          if (word.name == "bin" && word.hasParameter) SkipBytes(word.parameter);
        } else {
          // Steps over the escaped character; otherwise \{ and \} would be counted as braces.
          ++pos_;
        }
      }
    }
  }

  struct ControlWord {
    // Points into the input, not a copy.
    std::string_view name;
    bool hasParameter = false;
    int parameter = 0;
  };

  // Reads a control word whose first letter is at pos_, with its parameter
  // and the space that may end it.
  ControlWord ReadWord() {
    ControlWord word;
    const qsizetype start = pos_;
    while (pos_ < size_ && IsLetter(data_[pos_])) ++pos_;
    word.name = std::string_view(data_ + start, std::size_t(pos_ - start));
    bool negative = false;
    // A minus sign belongs to the parameter only when a digit follows: \li-720 gives -720, while
    // in \par-x the "-" stays in the input as text.
    if (pos_ + 1 < size_ && data_[pos_] == '-' && IsDigit(data_[pos_ + 1])) {
      negative = true;
      ++pos_;
    }
    if (pos_ < size_ && IsDigit(data_[pos_])) {
      word.hasParameter = true;
      std::int64_t value = 0;
      while (pos_ < size_ && IsDigit(data_[pos_])) {
        value = std::min(value * 10 + (data_[pos_] - '0'), kMaxParameter);
        ++pos_;
      }
      word.parameter = int(negative ? -value : value);
    }
    // One space ends the word and is swallowed; a second one is text.
    if (pos_ < size_ && data_[pos_] == ' ') ++pos_;
    return word;
  }

  void SkipBytes(int count) {
    // Held to the bytes that are left, so pos_ never passes size_; a count of zero or less moves
    // nothing.
    if (count > 0) pos_ += std::min<qsizetype>(count, size_ - pos_);
  }

  void ReadControl() {
    if (pos_ >= size_) return;
    if (IsLetter(data_[pos_])) {
      const ControlWord word = ReadWord();
      if (pendingSkip_ > 0) {
        --pendingSkip_;
        if (word.name == "bin" && word.hasParameter) SkipBytes(word.parameter);
        return;
      }
      const Word known = word.name.size() <= kMaxWordLength ? rtf::LookUpWord(word.name) : Word::kUnknown;
      Control(known, word.hasParameter, word.parameter);
      return;
    }
    const char c = data_[pos_++];
    // Handled before the fallback check below because HexByte does its own counting. Fewer than
    // two hex digits give no character, though a digit that was read is gone.
    if (c == '\'') {
      int value = 0;
      int digits = 0;
      while (digits < 2 && pos_ < size_ && HexValue(data_[pos_]) >= 0) {
        value = value * 16 + HexValue(data_[pos_++]);
        ++digits;
      }
      if (digits == 2) HexByte(static_cast<unsigned char>(value));
      return;
    }
    if (pendingSkip_ > 0) {
      --pendingSkip_;
      return;
    }
    switch (c) {
      case '\\': case '{': case '}': Char(char16_t(c)); break;
      case '~': Char(u'\u00a0'); break;
      case '-': Char(u'\u00ad'); break;
      case '_': Char(u'\u2011'); break;
      case '\t': Char(u'\t'); break;
      case '\r': case '\n': Paragraph(); break;
      case '*': IgnorableDestination(); break;
      default: break;
    }
  }

  // After \*: a destination the reader knows is read, any other skipped.
  void IgnorableDestination() {
    // In the outermost group the mark alone is dropped, and the word after it is then read like
    // any other.
    if (!InsideRootGroup()) return;
    if (pos_ + 1 < size_ && data_[pos_] == '\\' && IsLetter(data_[pos_ + 1])) {
      ++pos_;
      const ControlWord word = ReadWord();
      const Word known = word.name.size() <= kMaxWordLength ? rtf::LookUpWord(word.name) : Word::kUnknown;
      switch (known) {
        case Word::kFontTable:
        case Word::kColorTable:
        case Word::kPicture:
        case Word::kShapePicture:
        case Word::kFieldResult:
          // Control applies the word to the current group just as if the mark had not been there.
          Control(known, word.hasParameter, word.parameter);
          return;
        default:
          break;
      }
    }
    SkipGroup();
  }

  void Control(Word word, bool hasParameter, int parameter) {
    // SkipGroup pops the group this refers to, so a case that calls it must not touch state
    // afterwards.
    GroupState& state = State();
    // Formatting words of groups beyond the depth bound would leak into the
    // enclosing group, so they are dropped.
    const bool canChange = overflowDepth_ == 0;
    // For words that toggle: \b and \b1 switch on, \b0 switches off.
    const bool on = !hasParameter || parameter != 0;
    const auto setChars = [&](auto apply) {
      if (!canChange) return;
      apply(state.chars);
      dirty_ = true;
    };
    const auto setPara = [&](auto apply) {
      if (!canChange) return;
      apply(state.para);
      dirty_ = true;
    };
    switch (word) {
      case Word::kUnknown: break;

      case Word::kAnsi: SetDocumentCodePage(1252); break;
      case Word::kMac: SetDocumentCodePage(10000); break;
      case Word::kPc: SetDocumentCodePage(437); break;
      case Word::kPca: SetDocumentCodePage(850); break;
      case Word::kAnsiCodePage:
        if (hasParameter && parameter > 0) SetDocumentCodePage(parameter);
        break;
      case Word::kDefaultFont:
        if (!hasParameter) break;
        defaultFont_ = parameter;
        // Text that follows without a font word of its own uses the default font as well.
        setChars([&](CharState& c) { c.font = parameter; });
        break;
      case Word::kUnicodeSkip:
        if (canChange && hasParameter) state.unicodeSkip = std::max(parameter, 0);
        break;
      case Word::kUnicode:
        if (!hasParameter) break;
        UnicodeUnit(char16_t(parameter & 0xffff));
        pendingSkip_ = State().unicodeSkip;
        break;
      case Word::kBinary:
        if (!hasParameter || parameter <= 0) break;
        if (picture_.active && state.destination == Destination::kPicture) {
          // Only bytes that belong directly to the picture's destination are kept; elsewhere
          // binary data is just jumped over.
          picture_.data.append(data_ + pos_, std::min<qsizetype>(parameter, size_ - pos_));
        }
        SkipBytes(parameter);
        break;

      case Word::kFontTable:
        if (!canChange || !InsideRootGroup()) break;
        state.destination = Destination::kFontTable;
        break;
      case Word::kColorTable:
        if (!canChange || !InsideRootGroup()) break;
        state.destination = Destination::kColorTable;
        // A later colour table replaces the earlier one instead of extending it, so its indexes
        // start again from 0.
        colors_.clear();
        ResetColorEntry();
        dirty_ = true;
        break;
      case Word::kPicture:
        if (!InsideRootGroup()) break;
        // A second picture inside an open one would overwrite picture_, and beyond the depth bound
        // the changed destination would outlive the group, so both are skipped whole.
        if (!canChange || picture_.active) {
          SkipGroup();
          break;
        }
        picture_ = Picture();
        picture_.active = true;
        picture_.depth = groups_.size();
        state.destination = Destination::kPicture;
        break;
      // Nothing to change: their content is read as that of the group around them. They are known
      // words so that IgnorableDestination does not skip them.
      case Word::kShapePicture:
      case Word::kFieldResult:
        break;
      case Word::kSkippedDestination:
        if (InsideRootGroup()) SkipGroup();
        break;

      case Word::kFontCharset:
        if (state.destination == Destination::kFontTable && fontEntry_ && hasParameter) {
          fontEntry_->charsetCodePage = CodePageOfCharset(parameter);
          // The cached table may have been chosen from this font's old entry, so the next upper
          // byte must look it up again.
          codePage_ = nullptr;
        }
        break;
      case Word::kFontCodePage:
        if (state.destination == Destination::kFontTable && fontEntry_ && hasParameter && parameter > 0) {
          fontEntry_->codePage = parameter;
          codePage_ = nullptr;
        }
        break;
      case Word::kRed:
      case Word::kGreen:
      case Word::kBlue:
        if (state.destination != Destination::kColorTable) break;
        // Relies on kRed, kGreen and kBlue standing next to each other in this order in Word;
        // their distance from kRed is the index 0, 1 or 2.
        colorComponents_[int(word) - int(Word::kRed)] = std::clamp(hasParameter ? parameter : 0, 0, 255);
        colorGiven_ = true;
        break;

      case Word::kPlain:
        setChars([&](CharState& c) {
          c = CharState();
          c.font = defaultFont_;
        });
        break;
      case Word::kFont:
        if (!hasParameter) break;
        // Within the font table the word begins an entry instead of choosing a font; a number
        // defined twice keeps the later entry.
        if (state.destination == Destination::kFontTable) {
          // Map nodes do not move when others are added, so the pointer stays valid while the
          // table grows.
          fontEntry_ = &fonts_[parameter];
          *fontEntry_ = FontEntry();
          codePage_ = nullptr;
        } else {
          setChars([&](CharState& c) { c.font = parameter; });
        }
        break;
      case Word::kFontSize:
        // Half-points: without a parameter 24, which is 12 points, and otherwise from 1 to 1000
        // points.
        setChars([&](CharState& c) { c.halfPoints = hasParameter ? std::clamp(parameter, 2, 2000) : 24; });
        break;
      case Word::kBold: setChars([&](CharState& c) { c.bold = on; }); break;
      case Word::kItalic: setChars([&](CharState& c) { c.italic = on; }); break;
      case Word::kUnderline: setChars([&](CharState& c) { c.underline = on; }); break;
      case Word::kUnderlineNone: setChars([&](CharState& c) { c.underline = false; }); break;
      case Word::kStrike: setChars([&](CharState& c) { c.strike = on; }); break;
      case Word::kHidden: setChars([&](CharState& c) { c.hidden = on; }); break;
      case Word::kForeground:
        setChars([&](CharState& c) { c.foreground = hasParameter ? std::max(parameter, 0) : 0; });
        break;
      case Word::kBackground:
        setChars([&](CharState& c) { c.background = hasParameter ? std::max(parameter, 0) : 0; });
        break;
      case Word::kSuperscript:
        setChars([&](CharState& c) { c.vertical = QTextCharFormat::AlignSuperScript; });
        break;
      case Word::kSubscript:
        setChars([&](CharState& c) { c.vertical = QTextCharFormat::AlignSubScript; });
        break;
      case Word::kNoSuperSub:
        setChars([&](CharState& c) { c.vertical = QTextCharFormat::AlignNormal; });
        break;

      // This clears inTable too, so unless the in-table word follows, the next content closes an
      // open table.
      case Word::kParagraphDefault: setPara([&](ParaState& p) { p = ParaState(); }); break;
      case Word::kAlignLeft: setPara([&](ParaState& p) { p.alignment = Qt::AlignLeft; }); break;
      case Word::kAlignCenter: setPara([&](ParaState& p) { p.alignment = Qt::AlignHCenter; }); break;
      case Word::kAlignRight: setPara([&](ParaState& p) { p.alignment = Qt::AlignRight; }); break;
      case Word::kAlignJustify: setPara([&](ParaState& p) { p.alignment = Qt::AlignJustify; }); break;
      case Word::kLeftIndent: setPara([&](ParaState& p) { p.leftIndent = ClampTwips(parameter); }); break;
      case Word::kRightIndent: setPara([&](ParaState& p) { p.rightIndent = ClampTwips(parameter); }); break;
      case Word::kFirstIndent: setPara([&](ParaState& p) { p.firstIndent = ClampTwips(parameter); }); break;
      case Word::kSpaceBefore: setPara([&](ParaState& p) { p.spaceBefore = ClampTwips(parameter); }); break;
      case Word::kSpaceAfter: setPara([&](ParaState& p) { p.spaceAfter = ClampTwips(parameter); }); break;
      case Word::kInTable: setPara([&](ParaState& p) { p.inTable = true; }); break;

      // Nested tables are not built; their cells and rows become paragraphs of the cell around
      // them.
      case Word::kParagraph:
      case Word::kNestedCell:
      case Word::kNestedRow:
        Paragraph();
        break;
      // The line separator breaks the line without starting a new paragraph.
      case Word::kLine: Char(u'\u2028'); break;
      case Word::kTab: Char(u'\t'); break;
      case Word::kEmDash: Char(u'\u2014'); break;
      case Word::kEnDash: Char(u'\u2013'); break;
      case Word::kBullet: Char(u'\u2022'); break;
      case Word::kLeftQuote: Char(u'\u2018'); break;
      case Word::kRightQuote: Char(u'\u2019'); break;
      case Word::kLeftDoubleQuote: Char(u'\u201c'); break;
      case Word::kRightDoubleQuote: Char(u'\u201d'); break;
      case Word::kEmSpace: Char(u'\u2003'); break;
      case Word::kEnSpace: Char(u'\u2002'); break;
      case Word::kQuarterEmSpace: Char(u'\u2005'); break;
      case Word::kZeroWidthJoiner: Char(u'\u200d'); break;
      case Word::kZeroWidthNonJoiner: Char(u'\u200c'); break;
      case Word::kLeftToRightMark: Char(u'\u200e'); break;
      case Word::kRightToLeftMark: Char(u'\u200f'); break;

      case Word::kRowDefaults:
        cellRights_.clear();
        rowLeft_ = 0;
        break;
      case Word::kRowLeft: rowLeft_ = ClampTwips(parameter); break;
      case Word::kCellRight:
        if (int(cellRights_.size()) < kMaxColumnDefinitions) cellRights_.push_back(ClampTwips(parameter));
        break;
      case Word::kCell: Cell(); break;
      case Word::kRow: Row(); break;

      case Word::kPngBlip:
        if (picture_.active) picture_.kind = Picture::Kind::kPng;
        break;
      case Word::kJpegBlip:
        if (picture_.active) picture_.kind = Picture::Kind::kJpeg;
        break;
      // A size that comes with no picture open has no effect, since the next picture starts from a
      // fresh Picture.
      case Word::kPictureWidth: picture_.width = parameter; break;
      case Word::kPictureHeight: picture_.height = parameter; break;
      case Word::kPictureWidthGoal: picture_.widthGoal = parameter; break;
      case Word::kPictureHeightGoal: picture_.heightGoal = parameter; break;
      case Word::kPictureScaleX: picture_.scaleX = parameter; break;
      case Word::kPictureScaleY: picture_.scaleY = parameter; break;
    }
  }

  void TextByte(unsigned char byte) {
    if (pendingSkip_ > 0) {
      --pendingSkip_;
      return;
    }
    switch (State().destination) {
      case Destination::kText:
      case Destination::kFontTable:
        // Bytes below 0x80 are taken as ASCII in each code page; only the upper half needs a
        // table.
        Char(byte < 0x80 ? char16_t(byte) : DecodeUpper(byte));
        break;
      case Destination::kColorTable:
        if (byte == ';') EndColorEntry();
        break;
      case Destination::kPicture:
        PictureByte(byte);
        break;
    }
  }

  void HexByte(unsigned char byte) {
    if (pendingSkip_ > 0) {
      --pendingSkip_;
      return;
    }
    const Destination destination = State().destination;
    if (destination == Destination::kText || destination == Destination::kFontTable) {
      Char(byte < 0x80 ? char16_t(byte) : DecodeUpper(byte));
    }
  }

  // One UTF-16 unit of \uN: a high surrogate waits for its low half.
  void UnicodeUnit(char16_t unit) {
    if (QChar::isHighSurrogate(unit)) {
      // A second high surrogate in a row means the first never got its low half.
      DropSurrogate();
      pendingHighSurrogate_ = unit;
      return;
    }
    if (QChar::isLowSurrogate(unit) && pendingHighSurrogate_ != 0) {
      // Goes to Put directly, as Char would turn each half into U+FFFD.
      Put(pendingHighSurrogate_);
      pendingHighSurrogate_ = 0;
      Put(unit);
      return;
    }
    Char(unit);
  }

  void Char(char16_t c) {
    DropSurrogate();
    // A half that arrives here has no partner, and passing it on would leave invalid UTF-16 in the
    // document.
    Put(QChar::isSurrogate(c) ? u'\ufffd' : c);
  }

  // A high surrogate that no low one followed.
  void DropSurrogate() {
    if (pendingHighSurrogate_ == 0) return;
    pendingHighSurrogate_ = 0;
    Put(u'\ufffd');
  }

  void Put(char16_t c) {
    switch (State().destination) {
      case Destination::kText:
        // Synced only when a character is about to be placed, so a series of formatting words
        // costs one update and leaves no empty runs.
        if (dirty_) Sync();
        if (!hidden_) builder_.AppendChar(c);
        break;
      case Destination::kFontTable:
        FontNameChar(c);
        break;
      default:
        break;
    }
  }

  // Brings the builder in line with the group state before content.
  void Sync() {
    dirty_ = false;
    const GroupState& state = State();
    // After a row has ended, in-table content opens the next row of the same table, and other
    // content closes the table.
    if (state.para.inTable) {
      if (!builder_.InRow()) builder_.OpenRow(CellWidths());
    } else if (builder_.InTable()) {
      builder_.CloseTable();
    }
    hidden_ = state.chars.hidden;
    // Groups that change nothing, or change and restore, keep the run whole. The valid flag makes
    // the first call send a format even when it equals the default.
    if (!runCharsValid_ || !(state.chars == runChars_)) {
      runChars_ = state.chars;
      runCharsValid_ = true;
      builder_.SetCharFormat(CharFormat(state.chars));
    }
  }

  void Paragraph() {
    if (!InText()) return;
    DropSurrogate();
    if (dirty_) Sync();
    // RTF gives a paragraph the formatting in force where it ends, so the state is read now and
    // not at its first character.
    builder_.EndParagraph(BlockFormat());
  }

  void Cell() {
    if (!InText()) return;
    DropSurrogate();
    if (dirty_) Sync();
    // A cell end opens a row even where the text was never marked as being in a table.
    if (!builder_.InRow()) builder_.OpenRow(CellWidths());
    builder_.EndCell(BlockFormat());
  }

  void Row() {
    if (!InText()) return;
    DropSurrogate();
    if (builder_.InRow()) builder_.EndRow();
    // Forces a Sync before the next content; without it that content would be added to the row
    // just ended.
    dirty_ = true;
  }

  // Returns right edges measured from the row's left edge, not widths; the builder takes the
  // differences. With a left edge of -108, a cell edge at 4320 becomes 4428.
  std::vector<int> CellWidths() const {
    std::vector<int> rights;
    rights.reserve(cellRights_.size());
    for (int right : cellRights_) rights.push_back(right - rowLeft_);
    return rights;
  }

  // Sets only what the RTF asks for, so that the document's own defaults show through for the
  // rest.
  QTextCharFormat CharFormat(const CharState& chars) const {
    QTextCharFormat format;
    if (const auto font = fonts_.find(chars.font); font != fonts_.end()) {
      const QString name = font->second.name.trimmed();
      if (!name.isEmpty()) format.setFontFamilies({name});
    }
    if (chars.halfPoints > 0) format.setFontPointSize(chars.halfPoints / 2.0);
    if (chars.bold) format.setFontWeight(QFont::Bold);
    if (chars.italic) format.setFontItalic(true);
    if (chars.underline) format.setFontUnderline(true);
    if (chars.strike) format.setFontStrikeOut(true);
    if (const QColor color = ColorAt(chars.foreground); color.isValid()) format.setForeground(color);
    if (const QColor color = ColorAt(chars.background); color.isValid()) format.setBackground(color);
    if (chars.vertical != QTextCharFormat::AlignNormal) format.setVerticalAlignment(chars.vertical);
    return format;
  }

  QTextBlockFormat BlockFormat() {
    const ParaState& para = State().para;
    QTextBlockFormat format;
    format.setAlignment(para.alignment);
    // Zero and negative margins are left out, while the first-line indent may be negative for a
    // hanging indent. 720 twips become 48 pixels.
    if (para.leftIndent > 0) format.setLeftMargin(para.leftIndent / rtf::kTwipsPerPixel);
    if (para.rightIndent > 0) format.setRightMargin(para.rightIndent / rtf::kTwipsPerPixel);
    if (para.firstIndent != 0) format.setTextIndent(para.firstIndent / rtf::kTwipsPerPixel);
    if (para.spaceBefore > 0) format.setTopMargin(para.spaceBefore / rtf::kTwipsPerPixel);
    if (para.spaceAfter > 0) format.setBottomMargin(para.spaceAfter / rtf::kTwipsPerPixel);
    return format;
  }

  QColor ColorAt(int index) const {
    // Index 0 and indexes outside the table give an invalid colour, which CharFormat leaves unset.
    if (index <= 0 || index >= int(colors_.size())) return {};
    return colors_[index];
  }

  void ResetColorEntry() {
    colorComponents_ = {0, 0, 0};
    colorGiven_ = false;
  }

  // An entry without components is the automatic colour.
  void EndColorEntry() {
    // An empty entry still takes its place in the list; otherwise the later colours would shift
    // against the indexes used in the text.
    colors_.push_back(colorGiven_ ? QColor(colorComponents_[0], colorComponents_[1], colorComponents_[2]) : QColor());
    ResetColorEntry();
  }

  void FontNameChar(char16_t c) {
    // Characters before the first font number, or between the ';' and the next one, belong to no
    // name.
    if (!fontEntry_ || fontEntry_->nameDone) return;
    if (c == u';') {
      fontEntry_->nameDone = true;
    } else if (fontEntry_->name.size() < kMaxFontNameLength) {
      fontEntry_->name.append(QChar(c));
    }
  }

  void SetDocumentCodePage(int codePage) {
    documentCodePage_ = codePage;
    codePage_ = nullptr;
  }

  char16_t DecodeUpper(unsigned char byte) {
    const int font = State().chars.font;
    // The table is kept while the font stays the same; whatever changes a font's or the document's
    // code page must set codePage_ to null.
    if (!codePage_ || codePageFont_ != font) {
      int codePage = documentCodePage_;
      if (const auto entry = fonts_.find(font); entry != fonts_.end()) {
        // The font's explicit code page wins over the one from its charset, and the document's
        // applies when the font gives neither.
        if (entry->second.codePage > 0) {
          codePage = entry->second.codePage;
        } else if (entry->second.charsetCodePage > 0) {
          codePage = entry->second.charsetCodePage;
        }
      }
      codePage_ = &TableFor(codePage);
      codePageFont_ = font;
    }
    return (*codePage_)[byte - 0x80];
  }

  const CodePageTable& TableFor(int codePage) {
    QByteArray name = DecoderName(codePage);
    if (name.isEmpty()) {
      // Unknown code pages share the entry of 1252 instead of each building a table of their own.
      codePage = 1252;
      name = DecoderName(codePage);
    }
    const auto found = codePageTables_.find(codePage);
    if (found != codePageTables_.end()) return found->second;
    CodePageTable& table = codePageTables_[codePage];
    // Tries the page's own decoder, then Windows-1252, and last maps each byte to the code point
    // of the same number, so the table is filled in any case.
    if (!BuildTable(name, table) && !BuildTable(DecoderName(1252), table)) {
      for (int b = 0x80; b <= 0xff; ++b) table[b - 0x80] = char16_t(b);
    }
    return table;
  }

  void PictureByte(unsigned char byte) {
    const int value = HexValue(char(byte));
    // Line ends and blanks between the digits are passed over.
    if (value < 0) return;
    if (picture_.pendingNibble < 0) {
      picture_.pendingNibble = value;
    } else {
      // The first digit is the high half: "8" then "9" give 0x89.
      picture_.data.append(char(picture_.pendingNibble << 4 | value));
      picture_.pendingNibble = -1;
    }
  }

  void FinishPicture() {
    Picture picture = std::move(picture_);
    // Clears active, so that the next picture word is not taken for one nested in this.
    picture_ = Picture();
    if (picture.kind == Picture::Kind::kOther || picture.data.isEmpty() || !InText()) return;
    QImage image;
    if (!image.loadFromData(picture.data, picture.kind == Picture::Kind::kPng ? "PNG" : "JPEG")) return;
    // Picks the goal size, else the declared size, else the image's own, then scales: a goal of
    // 1440 twips at 50 percent is 96, then 48 pixels. A scale of zero or less is ignored.
    const auto side = [](int goal, int declared, int pixels, int scale) {
      double size = goal > 0 ? goal / rtf::kTwipsPerPixel : declared > 0 ? declared : pixels;
      if (scale > 0) size = size * scale / 100.0;
      return std::clamp(size, 1.0, kMaxPictureSide);
    };
    // The counter gives each picture its own name, by which the document finds the resource when
    // it draws the image.
    const QString name = QStringLiteral("rtf-picture:%1").arg(++pictureCount_);
    document_.addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(side(picture.widthGoal, picture.width, image.width(), picture.scaleX));
    format.setHeight(side(picture.heightGoal, picture.height, image.height(), picture.scaleY));
    DropSurrogate();
    if (dirty_) Sync();
    // Checked after Sync, which is what sets hidden_.
    if (!hidden_) builder_.InsertImage(format);
  }

  const char* data_;
  qsizetype size_;
  qsizetype pos_ = 0;
  QTextDocument& document_;
  rtf::DocumentBuilder builder_;

  std::vector<GroupState> groups_;
  int overflowDepth_ = 0;
  // Characters after \uN still to be skipped as its fallback.
  int pendingSkip_ = 0;
  char16_t pendingHighSurrogate_ = 0;

  // Set when the group state may differ from what the builder last got.
  bool dirty_ = true;
  bool hidden_ = false;
  // The character state behind the builder's current format.
  CharState runChars_;
  bool runCharsValid_ = false;

  int documentCodePage_ = 1252;
  int defaultFont_ = -1;
  std::map<int, FontEntry> fonts_;
  FontEntry* fontEntry_ = nullptr;
  std::map<int, CodePageTable> codePageTables_;
  const CodePageTable* codePage_ = nullptr;
  int codePageFont_ = -1;

  std::vector<QColor> colors_;
  std::array<int, 3> colorComponents_ = {0, 0, 0};
  bool colorGiven_ = false;

  // Right edges as the file gives them. They are cleared by the row defaults word and not by the
  // end of a row, so a row without definitions uses those before it.
  std::vector<int> cellRights_;
  int rowLeft_ = 0;

  Picture picture_;
  int pictureCount_ = 0;
};

// Where "{\rtf" begins after a UTF-8 byte-order mark and white space, or -1.
qsizetype RtfStart(QByteArrayView bytes) {
  qsizetype start = bytes.startsWith("\xef\xbb\xbf") ? 3 : 0;
  while (start < bytes.size() && IsBlank(bytes[start])) ++start;
  // Input of nothing but white space leaves an empty slice and gives -1.
  return bytes.sliced(start).startsWith("{\\rtf") ? start : -1;
}

// Where QTextDocument::setPlainText starts a new paragraph: line ends, and
// the two noncharacters it uses to mark frames.
bool EndsPlainLine(char16_t c) {
  return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == u'\ufdd0' || c == u'\ufdd1';
}

// Plain text under the bounds of rtf::DocumentBuilder, each line being a
// paragraph: a line too long is cut and ends in the note, a long word is
// given break opportunities, and the note ends the last line of a text of
// too many.
QString BoundedPlainText(const QString& text, const QString& cutNote, int& cuts) {
  QString bounded;
  int lines = 1;
  qsizetype lineLength = 0;
  int wordLength = 0;
  bool cut = false;
  char16_t previous = 0;
  for (const QChar character : text) {
    const char16_t c = character.unicode();
    if (EndsPlainLine(c)) {
      // A "\r\n" pair is one line end, so its second half does not count.
      if (!(c == u'\n' && previous == u'\r') && ++lines > rtf::kMaxDocumentBlocks) {
        ++cuts;
        // A line already cut carries the note, so it is not repeated; the cut is counted all the
        // same.
        if (!cut) bounded += cutNote;
        break;
      }
      previous = c;
      lineLength = 0;
      wordLength = 0;
      cut = false;
    } else if (cut) {
      continue;
    } else if (lineLength >= rtf::kMaxPieceLength && !QChar::isLowSurrogate(c)) {
      cut = true;
      ++cuts;
      bounded += cutNote;
      continue;
    } else {
      ++lineLength;
      if (QChar::isSpace(c)) {
        wordLength = 0;
      } else if (++wordLength > rtf::kMaxWordLength && !QChar::isLowSurrogate(c)) {
        // The current character is the first after the break: a word of 2,500 characters gets
        // breaks before its characters 1,001 and 2,001.
        wordLength = 1;
        bounded += QChar(0x200b);
      }
    }
    previous = c;
    bounded += character;
  }
  return bounded;
}

}  // namespace

bool LooksLikeRtf(const QByteArray& bytes) { return RtfStart(bytes) >= 0; }

int ReadRtf(const QByteArray& bytes, QTextDocument& document, const QString& cutNote) {
  const bool undo = document.isUndoRedoEnabled();
  // Neither the clearing nor the inserts need an undo history; the caller's setting is put back at
  // the end.
  document.setUndoRedoEnabled(false);
  document.clear();
  QTextCursor editBlock(&document);
  // Groups all of the builder's edits, so the document reports one change at the end rather than
  // one for each insert.
  editBlock.beginEditBlock();
  // What comes before the document's first brace is no text of it.
  const QByteArrayView view(bytes);
  const int cuts = Reader(view.sliced(std::max<qsizetype>(RtfStart(view), 0)), document, cutNote).Read();
  editBlock.endEditBlock();
  document.setUndoRedoEnabled(undo);
  return cuts;
}

// Replaces the document's content, choosing the reader by how the bytes begin and not by a file
// name. The result is the number of cuts, with 0 meaning that the text is whole.
int LoadHelpDocument(const QByteArray& bytes, QTextDocument& document, const QString& cutNote) {
  if (LooksLikeRtf(bytes)) return ReadRtf(bytes, document, cutNote);
  int cuts = 0;
  document.setPlainText(BoundedPlainText(DecodeProgramFile(bytes), cutNote, cuts));
  return cuts;
}

}  // namespace telvaro
