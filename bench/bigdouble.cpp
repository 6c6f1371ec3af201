// Cost of the amount type on the paths every frame and every price tag takes.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>

#include "game/economy/BigDouble.h"

namespace {

// A spread of amounts: small counters, prices with suffixes, values past the double range.
const std::array<BigDouble, 8> kAmounts{
    BigDouble(7),          BigDouble(12.34),        BigDouble(99.6),      BigDouble(12345),
    BigDouble(2.5e15),     BigDouble(3.14159, 35),  BigDouble(0.25),      BigDouble(1.5, 400)};

// The mask wraps the index around the eight amounts, so the table's size must stay in step with
// it. The offset of 3 mixes sizes: i = 4 adds 2.5e15 and 1.5e400, i = 6 adds 0.25 and 12.34.
void BM_Add(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) {
    BigDouble sum = kAmounts[i & 7] + kAmounts[(i + 3) & 7];
    ++i;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_Add);

void BM_AddSameExponent(benchmark::State& state) {
  BigDouble a(1.5, 10), b(2.25, 10);
  for (auto _ : state) {
    // Makes the compiler treat `a` as changed in each round; otherwise it could compute the sum
    // once and reuse it. With equal exponents the sum is simply 1.5 + 2.25 = 3.75 at exponent 10.
    benchmark::DoNotOptimize(a);
    BigDouble c = a + b;
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_AddSameExponent);

void BM_Multiply(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) {
    BigDouble p = kAmounts[i & 7] * kAmounts[(i + 3) & 7];
    ++i;
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_Multiply);

void BM_Compare(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) {
    // An offset of 5 compares near and far amounts: i = 0 sets 7 against 3.14159e35.
    bool less = kAmounts[i & 7] < kAmounts[(i + 5) & 7];
    ++i;
    benchmark::DoNotOptimize(less);
  }
}
BENCHMARK(BM_Compare);

void BM_PowLevel(benchmark::State& state) {
  double level = 0;
  for (auto _ : state) {
    BigDouble price = BigDouble::Pow(1.15, level);
    // Walks the levels 0 to 300 and starts over, so small and large powers weigh alike; the top
    // one, 1.15^300, is about 1.6e18.
    level = level >= 300 ? 0 : level + 1;
    benchmark::DoNotOptimize(price);
  }
}
BENCHMARK(BM_PowLevel);

// The formatter's type is a template parameter, so the lambda can be inlined and no indirect call
// is added to the time measured.
template <typename Format>
void RunFormat(benchmark::State& state, Format format) {
  size_t i = 0;
  for (auto _ : state) {
    auto text = format(kAmounts[i++ & 7]);
    benchmark::DoNotOptimize(text);
  }
}

void BM_FormatCash(benchmark::State& state) {
  RunFormat(state, [](const BigDouble& x) { return x.FormatCash(); });
}
BENCHMARK(BM_FormatCash);

void BM_FormatCashInt(benchmark::State& state) {
  RunFormat(state, [](const BigDouble& x) { return x.FormatCashInt(); });
}
BENCHMARK(BM_FormatCashInt);

void BM_ToString(benchmark::State& state) {
  RunFormat(state, [](const BigDouble& x) { return x.ToString(); });
}
BENCHMARK(BM_ToString);

void BM_Parse(benchmark::State& state) {
  // Plain decimals, exponent forms and a whole number take turns; the mask of 3 relies on there
  // being four texts.
  const std::array<const char*, 4> texts{"12.34", "1E+15", "2.5E+300", "1234567"};
  size_t i = 0;
  for (auto _ : state) {
    auto v = BigDouble::Parse(texts[i++ & 3]);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_Parse);

}  // namespace
