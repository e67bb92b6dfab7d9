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

// v in decimal, a "-" before a negative value; width 1..kMaxFieldWidth.
NumberField IntegerField(std::int32_t v, std::size_t width);

// The exact value of x rounded to `decimals` places, ties to even; "NaN", "Infinity", "Inf".
// width 1..kMaxFieldWidth, decimals 0..width.
NumberField DecimalField(double x, std::size_t width, int decimals);

inline NumberField PositionField(std::int32_t v) { return IntegerField(v, 4); }
inline NumberField EnergyField(double x) { return DecimalField(x, 16, 8); }
inline NumberField ShortEnergyField(double x) { return DecimalField(x, 8, 3); }
