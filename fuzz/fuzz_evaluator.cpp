#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "evaluator/evaluator.h"

namespace {

// x, y and n, the names the fuzzer is most likely to produce.
class FuzzVariables : public telvaro::VariableLookup {
 public:
  std::optional<double> FindUpper(QStringView upperName) const override {
    if (upperName.size() > 80) std::abort();
    if (upperName == u"X") return 4;
    if (upperName == u"Y") return -5;
    if (upperName == u"N") return 5;
    return std::nullopt;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString formula = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const FuzzVariables variables;
  const std::optional<telvaro::Evaluation> result = telvaro::EvaluateExpression(formula, variables);
  if (!result) return 0;
  // A value is never beyond the double range: such results are failures.
  if (!std::isfinite(result->value)) std::abort();
  telvaro::RoundToInt32(result->value);
  return 0;
}
