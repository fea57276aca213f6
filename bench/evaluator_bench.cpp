#include <benchmark/benchmark.h>

#include <QString>

#include "evaluator/evaluator.h"

namespace {

// One variable X, as in a loop that counts with x = x+1.
class OneVariable : public telvaro::VariableCells {
 public:
  std::optional<double> FindUpper(QStringView upperName) const override {
    if (const double* cell = FindUpperCell(upperName)) return *cell;
    return std::nullopt;
  }
  const double* FindUpperCell(QStringView upperName) const override { return upperName == u"X" ? &x_ : nullptr; }

 private:
  double x_ = 41;
};

void Evaluate(benchmark::State& state, QStringView formula) {
  const OneVariable variables;
  for (auto _ : state) benchmark::DoNotOptimize(telvaro::EvaluateExpression(formula, variables));
}

// The same formulas compiled once, as in a loop.
void EvaluateCompiled(benchmark::State& state, QStringView formula) {
  const OneVariable variables;
  telvaro::CompiledFormula compiled;
  for (auto _ : state) benchmark::DoNotOptimize(compiled.Evaluate(formula, variables));
}

void BM_VariablePlusOne(benchmark::State& state) { Evaluate(state, u"X+1"); }
void BM_SineOfHalfPi(benchmark::State& state) { Evaluate(state, u"SIN(PI/2)*100"); }
void BM_PowerAndFactorial(benchmark::State& state) { Evaluate(state, u"2^10+FACT 5"); }

// One long word of letters with a variable at the end: the name scan must stay
// linear in the length of the formula.
void BM_LongWord(benchmark::State& state) {
  const QString formula = QString(state.range(0), u'a') + u'x';
  Evaluate(state, formula);
  state.SetComplexityN(state.range(0));
}

void BM_CompiledVariablePlusOne(benchmark::State& state) { EvaluateCompiled(state, u"X+1"); }
void BM_CompiledSineOfVariable(benchmark::State& state) { EvaluateCompiled(state, u"SIN(X/2)*100"); }
void BM_CompiledPowerAndFactorial(benchmark::State& state) { EvaluateCompiled(state, u"2^10+FACT 5"); }

BENCHMARK(BM_VariablePlusOne);
BENCHMARK(BM_SineOfHalfPi);
BENCHMARK(BM_PowerAndFactorial);
BENCHMARK(BM_CompiledVariablePlusOne);
BENCHMARK(BM_CompiledSineOfVariable);
BENCHMARK(BM_CompiledPowerAndFactorial);
BENCHMARK(BM_LongWord)->RangeMultiplier(8)->Range(1 << 14, 1 << 23)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
