#pragma once

#include <QString>

#include <vector>

#include "interpreter/program_text.h"
#include "interpreter/text_positions.h"

namespace telvaro {

// Where the statements of a run's program stand in the code section, to go
// from a statement to its code and from a place in the code to its
// statement. Made from the program text a run read and the code section's
// text it was built from; it holds until the code is edited.
class StatementPlaces {
 public:
  struct Place {
    // What the statement read, in the program text.
    TextRange read;
    // [begin, end) of the code section's document: from the statement's
    // first character to its last, the lines between included.
    int begin = 0;
    int end = 0;
  };

  StatementPlaces() = default;
  StatementPlaces(const ProgramText& program, const QString& codeText);

  // The statement whose first word begins at `wordPosition` of the program
  // text; null for none.
  const Place* OfWord(int wordPosition) const;
  // The statement whose code holds the document position `position`, its
  // end included, so that a caret right after a statement stands in it;
  // null where no statement is.
  const Place* At(int position) const;

 private:
  // By the first word, which orders them in the document too.
  std::vector<Place> places_;
};

}  // namespace telvaro
