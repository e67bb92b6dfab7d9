// Numbers of the profile table as text of a fixed layout: right-aligned, never failing,
// asterisks for a value too wide for its field.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr std::size_t kMaxFieldWidth = 32;

// A field of exactly `width` characters, blanks only on its left.
struct NumberField {
  std::array<char, kMaxFieldWidth> chars{};
  std::size_t width = 0;

  std::string_view Text() const { return {chars.data(), width}; }
};

// v in decimal, a "-" before a negative value; width asterisks when it does not fit.
// width 1..kMaxFieldWidth (a larger one is taken as kMaxFieldWidth).
NumberField IntegerField(std::int32_t v, std::size_t width);

// The exact value of x rounded to `decimals` places, ties to even; no sign on a value that
// rounds to zero; "0" before the point unless only its absence lets the text fit; "NaN",
// "Infinity", "Inf"; width asterisks when it does not fit. The point is written even with no
// decimals ("3."). width 1..kMaxFieldWidth (a larger one is taken as kMaxFieldWidth),
// decimals 0..width (a negative count is taken as 0).
NumberField DecimalField(double x, std::size_t width, int decimals);

inline NumberField PositionField(std::int32_t v) {
  return IntegerField(v, 4);
}
inline NumberField EnergyField(double x) {
  return DecimalField(x, 16, 8);
}
inline NumberField ShortEnergyField(double x) {
  return DecimalField(x, 8, 3);
}
