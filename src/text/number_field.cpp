/*
 * Turns whole numbers and doubles into text fields of a fixed width, right-aligned, with a row of
 * asterisks when the text would be wider than its field. Each public function clamps the width to
 * kMaxFieldWidth and builds the number's characters. It then hands them to Fitted or RightAligned,
 * which put blanks on the left and the text on the right. DecimalField takes its rounding from
 * std::to_chars in fixed notation, then writes the sign itself and may drop the leading "0".
 */
#include "text/number_field.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace {

NumberField Asterisks(std::size_t width) {
  NumberField field;
  field.width = width;
  std::fill_n(field.chars.begin(), width, '*');
  return field;
}

// text must not be longer than width.
NumberField RightAligned(std::string_view text, std::size_t width) {
  NumberField field;
  field.width = width;
  // The caller guarantees text fits, so this never wraps; "42" in width 4 gives two blanks, then "
  // 42".
  const std::size_t blanks = width - text.size();
  std::fill_n(field.chars.begin(), blanks, ' ');
  std::copy(text.begin(), text.end(), field.chars.begin() + static_cast<std::ptrdiff_t>(blanks));
  return field;
}

NumberField Fitted(std::string_view text, std::size_t width) {
  return text.size() > width ? Asterisks(width) : RightAligned(text, width);
}

NumberField NotFiniteField(double x, std::size_t width) {
  if (std::isnan(x)) return Fitted("NaN", width);
  // "Infinity" needs 8 characters, so a narrower field gets "Inf": width 5 gives "  Inf".
  const std::string_view word = width >= 8 ? "Infinity" : "Inf";
  if (!std::signbit(x)) return Fitted(word, width);
  // "-Infinity" needs 9; a narrower field falls back to "-Inf", which turns into asterisks below
  // width 4.
  if (width >= 9) return RightAligned("-Infinity", width);
  return Fitted("-Inf", width);
}

}  // namespace

NumberField IntegerField(std::int32_t v, std::size_t width) {
  width = std::min(width, kMaxFieldWidth);
  // Negating in unsigned arithmetic keeps the smallest value's magnitude without overflow.
  const auto bits = static_cast<std::uint32_t>(v);
  std::uint32_t magnitude = v < 0 ? 0u - bits : bits;
  std::array<char, 11> text{};  // "-2147483648"
  std::size_t first = text.size();
  do {
    text[--first] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (v < 0) text[--first] = '-';
  return Fitted({text.data() + first, text.size() - first}, width);
}

NumberField DecimalField(double x, std::size_t width, int decimals) {
  width = std::min(width, kMaxFieldWidth);
  if (!std::isfinite(x)) return NotFiniteField(x, width);
  const std::size_t places = decimals < 0 ? 0 : static_cast<std::size_t>(decimals);
  // The point and the decimals alone already need places + 1 characters.
  if (places >= width) return Asterisks(width);

  // The largest double has 309 integer digits in fixed notation; places is below kMaxFieldWidth.
  std::array<char, 309 + 1 + kMaxFieldWidth> digits{};
  const auto [end, error] =
      std::to_chars(digits.data(), digits.data() + digits.size(), std::fabs(x),
                    std::chars_format::fixed, static_cast<int>(places));
  if (error != std::errc{}) return Asterisks(width);
  const std::string_view rounded(digits.data(), static_cast<std::size_t>(end - digits.data()));
  const std::string_view whole = rounded.substr(0, rounded.find('.'));
  const std::string_view fraction =
      places == 0 ? std::string_view{} : rounded.substr(whole.size() + 1);

  // For example, -0.0004 with 3 places rounds to "0.000", so no sign is written.
  const bool rounds_to_zero = rounded.find_first_not_of("0.") == std::string_view::npos;
  const bool negative = std::signbit(x) && !rounds_to_zero;
  const bool below_one = whole == "0";
  const std::size_t sign_length = negative ? 1 : 0;
  std::size_t whole_length = whole.size();
  // For example, x = -0.5, width 3, one place: 1+1+1+1 = 4 > 3 and the value is below one, so the
  // "0" is dropped and the field is "-.5".
  if (sign_length + whole_length + 1 + places > width && below_one) whole_length = 0;
  const std::size_t length = sign_length + whole_length + 1 + places;
  if (length > width) return Asterisks(width);

  std::array<char, kMaxFieldWidth> text{};
  auto out = text.begin();
  if (negative) *out++ = '-';
  out = std::copy_n(whole.begin(), whole_length, out);
  *out++ = '.';
  std::copy(fraction.begin(), fraction.end(), out);
  return RightAligned({text.data(), length}, width);
}
