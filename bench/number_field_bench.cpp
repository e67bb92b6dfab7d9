// Cost of one energy field (16 characters, 8 decimals), the number field a table line holds
// most of, over random doubles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "text/number_field.h"

namespace {

constexpr std::size_t kValues = 4096;  // a power of two, stepped through cyclically

// Energies as tables show them: uniform in [-1000, 1000).
std::vector<double> TypicalEnergies() {
  std::mt19937_64 random(20150715);
  std::uniform_real_distribution<double> energy(-1000.0, 1000.0);
  std::vector<double> values(kValues);
  for (double& value : values)
    value = energy(random);
  return values;
}

// Magnitudes spread evenly over 10^-12 to 10^12, either sign: rounding to zero, every length
// of integer part, and values too wide for the field.
std::vector<double> WideMagnitudes() {
  std::mt19937_64 random(20150716);
  std::uniform_real_distribution<double> exponent(-12.0, 12.0);
  std::bernoulli_distribution negative(0.5);
  std::vector<double> values(kValues);
  for (double& value : values) {
    value = std::pow(10.0, exponent(random));
    if (negative(random)) value = -value;
  }
  return values;
}

void RunEnergyFields(benchmark::State& state, const std::vector<double>& values) {
  std::size_t next = 0;
  for (auto _ : state) {
    NumberField field = EnergyField(values[next]);
    benchmark::DoNotOptimize(field);
    next = (next + 1) & (kValues - 1);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_EnergyFieldTypical(benchmark::State& state) {
  RunEnergyFields(state, TypicalEnergies());
}
BENCHMARK(BM_EnergyFieldTypical);

void BM_EnergyFieldWide(benchmark::State& state) {
  RunEnergyFields(state, WideMagnitudes());
}
BENCHMARK(BM_EnergyFieldWide);

}  // namespace
