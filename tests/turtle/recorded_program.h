#pragma once

#include <QString>

#include "support/test_host.h"

namespace telvaro::testing {

// A program whose drawing the record is checked against.
struct RecordedProgram {
  const char* name;
  // Run first, unrecorded by the checks: what the recorded run draws over.
  const char* before;
  const char* code;
};

// Runs what the program draws over, then the program itself.
inline void RunOverItsStart(Engine& e, const RecordedProgram& program) {
  if (*program.before) e.Run(QString::fromUtf8(program.before));
  e.Run(QString::fromUtf8(program.code));
}

}  // namespace telvaro::testing
