/*
 * Checks the fixed-width number fields: IntegerField and PositionField for 32-bit integers, and
 * EnergyField, ShortEnergyField and DecimalField for doubles, each compared through NumberField's
 * Text(). A value that does not fit fills the field with asterisks. NaN and infinities appear as
 * right-aligned words. A lone 0 before the point is dropped when only that lets the value fit.
 * Halfway cases round to even, judged on the double's exact value. Table cases pin the edges, and
 * a cross-check compares DecimalField with fields built from the exact decimal expansion of about
 * 280000 doubles.
 */
#include "text/number_field.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A field told as the number of blanks on its left and the characters after them.
struct Shown {
  std::size_t blanks;
  std::string rest;

  std::string Text() const { return std::string(blanks, ' ') + rest; }
};

// Removes only the leading blanks, giving an empty string for a field of blanks alone.
std::string LeftAdjustedTrimmed(std::string_view field) {
  const std::size_t first = field.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string{} : std::string(field.substr(first));
}

// %a prints the double in hexadecimal floating form, so a failure message shows its exact value
// rather than a rounded decimal.
std::string HexOf(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%a", x);
  return text;
}

// A value as a test name may show it, in letters, digits and underscores: -0.5 becomes
// minus_0_5, 1.2e-30 becomes 1_2e_minus_30.
std::string NamePart(std::string_view shown) {
  std::string name;
  for (char c : shown) {
    if (c == '-') {
      name += name.empty() ? "minus_" : "_minus_";
    } else if (c == '.') {
      name += '_';
    } else if (c != '+') {
      name += c;
    }
  }
  return name;
}

std::string NamePart(double value) {
  char shown[64];
  // %g keeps at most six significant digits and switches to an exponent for very large or small
  // values, so 1e+30 becomes 1e30 once the string overload drops the plus sign.
  std::snprintf(shown, sizeof shown, "%g", value);
  return NamePart(shown);
}

// The field's width and decimals after its value, so that each case names itself in the test
// list.
std::string FieldName(const std::string& value, std::size_t width, int decimals = -1) {
  // For example, -0.5 in 6 columns with 3 decimals gives minus_0_5_width6_decimals3; integer cases
  // pass no decimals and leave that part off.
  std::string name = value + "_width" + std::to_string(width);
  if (decimals >= 0) name += "_decimals" + std::to_string(decimals);
  return name;
}

// ---------------------------------------------------------------------------------------------
// Position field and other integer widths

struct IntegerCase {
  std::int32_t value;
  std::size_t width;
  std::string field;
};

class IntegerFieldTest : public testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerFieldTest, MakesTheField) {
  const IntegerCase& c = GetParam();
  EXPECT_EQ(IntegerField(c.value, c.width).Text(), c.field);
  // PositionField is checked only on the width-4 rows, where it must match IntegerField exactly.
  if (c.width == 4) {
    EXPECT_EQ(PositionField(c.value).Text(), c.field);
  }
}

constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();

std::string IntegerCaseName(const testing::TestParamInfo<IntegerCase>& row) {
  return FieldName(NamePart(std::to_string(row.param.value)), row.param.width);
}

// Four columns hold 9999 and -999; 10000, -1000 and both int32 limits overflow into four
// asterisks.
INSTANTIATE_TEST_SUITE_P(PositionField, IntegerFieldTest,
                         testing::Values(IntegerCase{0, 4, "   0"}, IntegerCase{2, 4, "   2"},
                                         IntegerCase{-1, 4, "  -1"}, IntegerCase{9999, 4, "9999"},
                                         IntegerCase{10000, 4, "****"},
                                         IntegerCase{-999, 4, "-999"},
                                         IntegerCase{-1000, 4, "****"},
                                         IntegerCase{kInt32Max, 4, "****"},
                                         IntegerCase{kInt32Min, 4, "****"}),
                         IntegerCaseName);

// -2147483648 needs 11 columns, so width 10 overflows and width 13 gets two blanks; -7 overflows
// width 1 because the sign takes a column of its own.
INSTANTIATE_TEST_SUITE_P(OtherWidths, IntegerFieldTest,
                         testing::Values(IntegerCase{kInt32Min, 11, "-2147483648"},
                                         IntegerCase{kInt32Min, 13, "  -2147483648"},
                                         IntegerCase{kInt32Min, 10, "**********"},
                                         IntegerCase{kInt32Max, 10, "2147483647"},
                                         IntegerCase{kInt32Max, 9, "*********"},
                                         IntegerCase{7, 1, "7"}, IntegerCase{-7, 1, "*"},
                                         IntegerCase{-7, 2, "-7"}, IntegerCase{0, 1, "0"}),
                         IntegerCaseName);

// ---------------------------------------------------------------------------------------------
// Energy field and short energy field

struct EnergyCase {
  const char* name;
  double value;
  Shown energy;
  Shown short_energy;
  std::string short_left_adjusted_trimmed;
};

class EnergyFieldTest : public testing::TestWithParam<EnergyCase> {};

TEST_P(EnergyFieldTest, MakesBothFields) {
  // The short field shows -Inf because -Infinity needs 9 of its 8 columns, while Infinity fills
  // them exactly.
  const EnergyCase& c = GetParam();
  EXPECT_EQ(EnergyField(c.value).Text(), c.energy.Text());
  const NumberField short_field = ShortEnergyField(c.value);
  EXPECT_EQ(short_field.Text(), c.short_energy.Text());
  EXPECT_EQ(LeftAdjustedTrimmed(short_field.Text()), c.short_left_adjusted_trimmed);
}

// The long field overflows into 16 asterisks from 10000000 and -1000000 onward, and the short
// field into 8 beyond 9999.999 or -999.999 after rounding.
const std::string k16Asterisks(16, '*');
const std::string k8Asterisks(8, '*');

// Energy fields are 16 wide with 8 decimals, and short energy fields 8 wide with 3. A negative
// value that rounds to zero loses its sign: -0.0004 does so in the short field and -3e-9 in the
// long field. One that rounds to a nonzero last digit keeps its sign. In 0.0625 the fourth decimal
// is an exact 5, which leaves the even 2. 9999.9995 gives 9999.999 while 999.9995 gives 1000.000,
// so the first double lies below its halfway point and the second above.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, EnergyFieldTest,
    testing::Values(
        EnergyCase{"zero", 0.0, {6, "0.00000000"}, {3, "0.000"}, "0.000"},
        EnergyCase{"minus_zero", -0.0, {6, "0.00000000"}, {3, "0.000"}, "0.000"},
        EnergyCase{"e62_751", 62.751, {5, "62.75100000"}, {2, "62.751"}, "62.751"},
        EnergyCase{"minus_62_751", -62.751, {4, "-62.75100000"}, {1, "-62.751"}, "-62.751"},
        EnergyCase{"e3_14159", 3.14159, {6, "3.14159000"}, {3, "3.142"}, "3.142"},
        EnergyCase{"minus_0_25", -0.25, {5, "-0.25000000"}, {2, "-0.250"}, "-0.250"},
        EnergyCase{"halfway3_even_down", 0.0625, {6, "0.06250000"}, {3, "0.062"}, "0.062"},
        EnergyCase{"halfway3_even_up", 0.1875, {6, "0.18750000"}, {3, "0.188"}, "0.188"},
        EnergyCase{"halfway8_even_down", 0.001953125, {6, "0.00195312"}, {3, "0.002"}, "0.002"},
        EnergyCase{"halfway8_even_up", 0.005859375, {6, "0.00585938"}, {3, "0.006"}, "0.006"},
        EnergyCase{"just_below_halfway", 1.0005, {6, "1.00050000"}, {3, "1.000"}, "1.000"},
        EnergyCase{"just_above_halfway", 1.0015, {6, "1.00150000"}, {3, "1.002"}, "1.002"},
        EnergyCase{"minus_0_0004", -0.0004, {5, "-0.00040000"}, {3, "0.000"}, "0.000"},
        EnergyCase{"minus_0_0006", -0.0006, {5, "-0.00060000"}, {2, "-0.001"}, "-0.001"},
        EnergyCase{"minus_3e_9", -0.000000003, {6, "0.00000000"}, {3, "0.000"}, "0.000"},
        EnergyCase{"minus_6e_9", -0.000000006, {5, "-0.00000001"}, {3, "0.000"}, "0.000"},
        EnergyCase{"e5e_9_above_halfway", 0.000000005, {6, "0.00000001"}, {3, "0.000"}, "0.000"},
        EnergyCase{"e9999_9995", 9999.9995, {3, "9999.99950000"}, {0, "9999.999"}, "9999.999"},
        EnergyCase{"e9999_9996", 9999.9996, {3, "9999.99960000"}, {0, k8Asterisks}, k8Asterisks},
        EnergyCase{"e999_9995", 999.9995, {4, "999.99950000"}, {0, "1000.000"}, "1000.000"},
        EnergyCase{"minus_999_999", -999.999, {3, "-999.99900000"}, {0, "-999.999"}, "-999.999"},
        EnergyCase{
            "minus_999_9996", -999.9996, {3, "-999.99960000"}, {0, k8Asterisks}, k8Asterisks},
        EnergyCase{"e12345_6789", 12345.6789, {2, "12345.67890000"}, {0, k8Asterisks}, k8Asterisks},
        EnergyCase{"widest_positive",
                   9999999.99999999,
                   {0, "9999999.99999999"},
                   {0, k8Asterisks},
                   k8Asterisks},
        EnergyCase{"e10000000", 10000000.0, {0, k16Asterisks}, {0, k8Asterisks}, k8Asterisks},
        EnergyCase{"widest_negative",
                   -999999.99999999,
                   {0, "-999999.99999999"},
                   {0, k8Asterisks},
                   k8Asterisks},
        EnergyCase{"minus_1000000", -1000000.0, {0, k16Asterisks}, {0, k8Asterisks}, k8Asterisks},
        EnergyCase{"not_a_number",
                   std::numeric_limits<double>::quiet_NaN(),
                   {13, "NaN"},
                   {5, "NaN"},
                   "NaN"},
        EnergyCase{"positive_infinity",
                   std::numeric_limits<double>::infinity(),
                   {8, "Infinity"},
                   {0, "Infinity"},
                   "Infinity"},
        EnergyCase{"negative_infinity",
                   -std::numeric_limits<double>::infinity(),
                   {7, "-Infinity"},
                   {4, "-Inf"},
                   "-Inf"}),
    [](const testing::TestParamInfo<EnergyCase>& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------------------------------------
// Words, the "0" before the point and odd widths

struct DecimalCase {
  double value;
  std::size_t width;
  int decimals;
  std::string field;
};

class DecimalFieldTest : public testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalFieldTest, MakesTheField) {
  const DecimalCase& c = GetParam();
  // HexOf adds the exact value to a failure message, since the six digits of NamePart may not tell
  // neighbouring doubles apart.
  EXPECT_EQ(DecimalField(c.value, c.width, c.decimals).Text(), c.field) << HexOf(c.value);
}

std::string DecimalCaseName(const testing::TestParamInfo<DecimalCase>& row) {
  return FieldName(NamePart(row.param.value), row.param.width, row.param.decimals);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
// NaN bit patterns with other sign and payload bits, which must still print as the plain word NaN.
const double kNegativeNaNWithPayload = std::bit_cast<double>(std::uint64_t{0xFFF0000000000001});
const double kNaNWithPayload = std::bit_cast<double>(std::uint64_t{0x7FF800000000ABCD});
const double kInf = std::numeric_limits<double>::infinity();

// A word appears only if it fits whole. NaN and Inf need 3 columns, and -Inf needs 4. Infinity is
// used from 8 columns up and -Infinity from 9. A field too narrow for any form is all asterisks.
// No NaN case shows a sign.
INSTANTIATE_TEST_SUITE_P(
    Words, DecimalFieldTest,
    testing::Values(DecimalCase{kNaN, 2, 1, "**"}, DecimalCase{kNaN, 3, 1, "NaN"},
                    DecimalCase{-kNaN, 5, 3, "  NaN"},
                    DecimalCase{kNegativeNaNWithPayload, 8, 3, "     NaN"},
                    DecimalCase{kNaNWithPayload, 4, 0, " NaN"}, DecimalCase{kInf, 2, 1, "**"},
                    DecimalCase{kInf, 3, 1, "Inf"}, DecimalCase{kInf, 7, 3, "    Inf"},
                    DecimalCase{kInf, 8, 3, "Infinity"}, DecimalCase{kInf, 10, 3, "  Infinity"},
                    DecimalCase{-kInf, 3, 1, "***"}, DecimalCase{-kInf, 4, 1, "-Inf"},
                    DecimalCase{-kInf, 8, 3, "    -Inf"}, DecimalCase{-kInf, 9, 3, "-Infinity"},
                    DecimalCase{-kInf, 11, 3, "  -Infinity"}),
    DecimalCaseName);

// The 0 before the point is dropped only when the full text would not fit: 0.500 in 5 columns,
// .500 in 4, asterisks in 3.
INSTANTIATE_TEST_SUITE_P(
    LeadingZero, DecimalFieldTest,
    testing::Values(DecimalCase{0.5, 5, 3, "0.500"}, DecimalCase{0.5, 4, 3, ".500"},
                    DecimalCase{0.5, 3, 3, "***"}, DecimalCase{-0.5, 6, 3, "-0.500"},
                    DecimalCase{-0.5, 5, 3, "-.500"}, DecimalCase{-0.5, 4, 3, "****"},
                    // Rounded up to 1, so there is no "0" to leave out.
                    DecimalCase{0.9996, 4, 3, "****"}, DecimalCase{0.9996, 5, 3, "1.000"},
                    // Rounded to zero: no sign, so the field is that of zero.
                    DecimalCase{-0.0004, 4, 3, ".000"}, DecimalCase{-0.0004, 5, 3, "0.000"}),
    DecimalCaseName);

// With no decimals the point is still written. 2.5 rounds to the even 2 and 3.5 to 4. -0.4 rounds
// to an unsigned zero, and in one column 0.4 drops its 0 too, leaving just the point.
INSTANTIATE_TEST_SUITE_P(NoDecimals, DecimalFieldTest,
                         testing::Values(DecimalCase{2.5, 3, 0, " 2."},
                                         DecimalCase{3.5, 3, 0, " 4."},
                                         DecimalCase{-2.5, 3, 0, "-2."},
                                         DecimalCase{-0.4, 2, 0, "0."}, DecimalCase{0.4, 1, 0, "."},
                                         DecimalCase{12.0, 2, 0, "**"}),
                         DecimalCaseName);

// The largest double has 309 integer digits and overflows any width, and the smallest subnormal
// rounds to an unsigned zero even at 30 decimals. 2^100 needs 31 digits plus the point. 0.1 at 30
// decimals shows the digits of the double, not of one tenth. A whole part of 1 is never dropped,
// so 1.0 at 4 decimals overflows 4 columns.
INSTANTIATE_TEST_SUITE_P(
    ExtremeValues, DecimalFieldTest,
    testing::Values(DecimalCase{std::numeric_limits<double>::max(), 32, 8, std::string(32, '*')},
                    DecimalCase{-std::numeric_limits<double>::max(), 32, 31, std::string(32, '*')},
                    DecimalCase{std::numeric_limits<double>::denorm_min(), 32, 30,
                                "0.000000000000000000000000000000"},
                    DecimalCase{-std::numeric_limits<double>::denorm_min(), 16, 8,
                                "      0.00000000"},
                    DecimalCase{0x1p100, 32, 0, "1267650600228229401496703205376."},
                    DecimalCase{0x1p100, 31, 0, std::string(31, '*')},
                    DecimalCase{0.1, 32, 30, "0.100000000000000005551115123126"},
                    DecimalCase{1.0, 4, 4, "****"}, DecimalCase{0.0, 1, 1, "*"}),
    DecimalCaseName);

// ---------------------------------------------------------------------------------------------
// Cross-check against exact decimal arithmetic on the double's value

// A non-negative integer in base 10^9, least significant limb first.
using Limbs = std::vector<std::uint32_t>;
constexpr std::uint32_t kLimbBase = 1000000000;

// Multiplies in place limb by limb, carrying upward and appending limbs for what carry is left.
// With limbs below 10^9 and factors up to 2^31, each product stays below 2^64.
void MultiplyBy(Limbs& n, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (std::uint32_t& limb : n) {
    const std::uint64_t product = std::uint64_t{limb} * factor + carry;
    limb = static_cast<std::uint32_t>(product % kLimbBase);
    carry = product / kLimbBase;
  }
  while (carry != 0) {
    n.push_back(static_cast<std::uint32_t>(carry % kLimbBase));
    carry /= kLimbBase;
  }
}

// Multiplies n by base^count. It uses largest_power, which must equal base^chunk, for each whole
// chunk and single factors of base for the rest. 2^31 and 5^13 are the largest powers of 2 and 5
// that fit in a uint32_t.
void MultiplyByPower(Limbs& n, std::uint32_t base, std::uint32_t largest_power, int chunk,
                     int count) {
  for (; count >= chunk; count -= chunk)
    MultiplyBy(n, largest_power);
  for (; count > 0; --count)
    MultiplyBy(n, base);
}

// The top limb prints unpadded and each lower limb as nine digits, so the string starts with zeros
// when the top limb is 0, as for any mantissa below 10^9; RoundedDigits and ExpectedField accept
// such zeros.
std::string DecimalDigits(const Limbs& n) {
  std::string digits = std::to_string(n.back());
  for (std::size_t i = n.size() - 1; i-- > 0;) {
    const std::string limb = std::to_string(n[i]);
    digits += std::string(9 - limb.size(), '0') + limb;
  }
  return digits;
}

// |x| = digits * 10^-fraction_digits, exactly.
struct ExactDecimal {
  std::string digits;
  std::size_t fraction_digits;
};

// Reads the binary64 fields, ignores the sign and needs a finite x. A normal value gains the
// hidden 53rd bit and the exponent biased - 1075, which is the 1023 bias plus 52 fraction bits. A
// subnormal keeps the fixed -1074. For example, 3.0 is stored as 3 * 2^51 times 2^-51. Through
// 5^51 it becomes a 3 followed by 51 zeros, with 51 fraction digits.
ExactDecimal ExactMagnitude(double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const auto biased_exponent = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  int exponent = -1074;
  if (biased_exponent != 0) {
    mantissa |= std::uint64_t{1} << 52;
    exponent = biased_exponent - 1075;
  }
  // A 53-bit mantissa is below 10^16, so two limbs hold it.
  Limbs n{static_cast<std::uint32_t>(mantissa % kLimbBase),
          static_cast<std::uint32_t>(mantissa / kLimbBase)};
  if (exponent >= 0) {
    MultiplyByPower(n, 2, std::uint32_t{1} << 31, 31, exponent);
    return {DecimalDigits(n), 0};
  }
  // m * 2^-k = m * 5^k / 10^k
  MultiplyByPower(n, 5, 1220703125, 13, -exponent);
  return {DecimalDigits(n), static_cast<std::size_t>(-exponent)};
}

// Adds one to a string of decimal digits.
std::string Incremented(std::string digits) {
  // Trailing 9s turn to 0s and the first other digit goes up, so 0199 becomes 0200; a string of
  // all 9s such as 999 grows to 1000.
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return digits;
    }
    digits[i] = '0';
  }
  return "1" + digits;
}

// The digits of round(value * 10^decimals), halfway cases to the even last digit.
std::string RoundedDigits(const ExactDecimal& exact, std::size_t decimals) {
  std::string digits = exact.digits;
  // Only values of at least 2^52 have fraction_digits below the decimals, as 2^100 with none; they
  // need no rounding, just zeros appended.
  if (exact.fraction_digits <= decimals) {
    return digits + std::string(decimals - exact.fraction_digits, '0');
  }
  const std::size_t dropped = exact.fraction_digits - decimals;
  // Left zeros keep kept non-empty. For example, 0.007 (digits 7, fraction_digits 3) at 1 decimal
  // has dropped 2 and is padded to 007. That gives kept 0 and rest 07, which rounds down.
  if (digits.size() <= dropped) digits.insert(0, dropped + 1 - digits.size(), '0');
  std::string kept = digits.substr(0, digits.size() - dropped);
  const std::string rest = digits.substr(digits.size() - dropped);
  bool up = false;
  // The first dropped digit decides unless it is 5. A 5 followed by any nonzero digit is above
  // halfway. An exact 5 rounds up only when the last kept digit is odd, so kept 62 with rest 5000
  // stays 62.
  if (rest[0] != '5') {
    up = rest[0] > '5';
  } else if (rest.find_first_not_of('0', 1) != std::string::npos) {
    up = true;
  } else {
    up = (kept.back() - '0') % 2 == 1;
  }
  return up ? Incremented(kept) : kept;
}

std::string ExpectedField(double x, const ExactDecimal& exact, std::size_t width,
                          std::size_t decimals) {
  // Builds the field from the exact digits, by the layout rules the table cases pin down, without
  // using DecimalField.
  std::string n = RoundedDigits(exact, decimals);
  // Left zeros leave at least one whole digit, so 5 at 3 decimals becomes 0005, with whole 0 and
  // fraction 005.
  if (n.size() < decimals + 1) n.insert(0, decimals + 1 - n.size(), '0');
  std::string whole = n.substr(0, n.size() - decimals);
  const std::string fraction = n.substr(n.size() - decimals);
  // Strips leading zeros from the whole part but keeps its last digit: find_first_not_of gives
  // npos for all zeros, and the min caps it.
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
  const bool zero = n.find_first_not_of('0') == std::string::npos;
  // signbit is set for -0.0 and for all negatives, but a field that rounds to all zeros gets no
  // sign, as in the -0.0004 and -denorm_min cases.
  const std::string sign = std::signbit(x) && !zero ? "-" : "";
  std::string text = sign + whole + "." + fraction;
  // A whole part of exactly 0 may be dropped, and only when the text is too wide. -0.5 at 5
  // columns first gives -0.500, six characters, so it becomes -.500.
  if (text.size() > width && whole == "0") text = sign + "." + fraction;
  if (text.size() > width) return std::string(width, '*');
  return std::string(width - text.size(), ' ') + text;
}

// Doubles of every kind the cross-check needs, from a fixed seed.
std::vector<double> CrossCheckValues() {
  // The fixed seed gives the same values on every run, so a reported mismatch can be reproduced.
  std::mt19937_64 random(20240611);
  std::vector<double> values;
  auto random_sign = [&](double x) { return random() % 2 == 0 ? x : -x; };
  // Adds x and its ulps nearest doubles on each side, 2 * ulps + 1 values in all.
  auto add_with_neighbours = [&](double x, int ulps) {
    double below = x;
    double above = x;
    values.push_back(x);
    for (int i = 0; i < ulps; ++i) {
      below = std::nextafter(below, -kInf);
      above = std::nextafter(above, kInf);
      values.push_back(below);
      values.push_back(above);
    }
  };

  // Every bit of the mantissa random, magnitudes from about 1e-12 to 1e9.
  std::uniform_int_distribution<int> binary_exponent(-40, 30);
  for (int i = 0; i < 100000; ++i) {
    // The top 52 of the 64 random bits fill the fraction, giving a value in [1, 2) that ldexp
    // scales by 2^-40 to 2^30.
    const std::uint64_t mantissa = random() >> 12;
    const double x =
        std::ldexp(1.0 + std::ldexp(static_cast<double>(mantissa), -52), binary_exponent(random));
    values.push_back(random_sign(x));
  }

  // Values written with a few decimals, as energies are typed: many lie next to a halfway case.
  std::uniform_int_distribution<std::int64_t> typed_digits(0, 99999999999);
  std::uniform_int_distribution<int> typed_places(1, 11);
  for (int i = 0; i < 40000; ++i) {
    const double x =
        static_cast<double>(typed_digits(random)) / std::pow(10.0, typed_places(random));
    values.push_back(random_sign(x));
  }

  // Exactly halfway at 3 and at 8 decimals: odd / 2^(decimals+1), with their neighbours.
  std::uniform_int_distribution<int> odd_bits(1, 40);
  for (int i = 0; i < 15000; ++i) {
    for (const int decimals : {3, 8}) {
      // Shifting right by 64 - k keeps k random bits, and or-ing in 1 makes the numerator odd.
      // Over 2^(decimals+1) it ends in a 5 just past the last kept decimal, as 3/16 = 0.1875 at 3
      // decimals.
      const std::uint64_t odd = (random() >> (64 - odd_bits(random))) | 1;
      add_with_neighbours(random_sign(std::ldexp(static_cast<double>(odd), -(decimals + 1))), 1);
    }
  }

  // Around the edges of each field: k nines, and halfway below the next power of ten.
  for (int digits = 0; digits <= 9; ++digits) {
    const double power = std::pow(10.0, digits);
    // Distances of 0.5e-8 and 1e-8, 0.5e-3 and 1e-3, and 0.5 and 1 below each power of ten put
    // values at the rounding and overflow edges of fields with 8, 3 and 0 decimals.
    for (const double below_power : {power - 0.5e-8, power - 1e-8, power - 0.5e-3, power - 1e-3,
                                     power, power - 0.5, power - 1.0}) {
      add_with_neighbours(below_power, 40);
      add_with_neighbours(-below_power, 40);
    }
  }

  // Any finite bit pattern: huge, tiny and subnormal values.
  while (values.size() < 280000) {
    const double x = std::bit_cast<double>(static_cast<std::uint64_t>(random()));
    if (std::isfinite(x)) values.push_back(x);
  }
  for (const double x :
       {0.0, std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
        std::numeric_limits<double>::max(), std::numeric_limits<double>::epsilon()}) {
    values.push_back(x);
    values.push_back(-x);
  }
  return values;
}

TEST(DecimalFieldCrossCheck, AgreesWithExactArithmetic) {
  struct Layout {
    std::size_t width;
    std::size_t decimals;
  };
  std::mt19937_64 random(7);
  // Besides the two energy layouts, each value is tried in one random layout, with width from 1 to
  // kMaxFieldWidth and decimals from 0 to the smaller of width and 20.
  std::uniform_int_distribution<std::size_t> any_width(1, kMaxFieldWidth);
  int mismatches = 0;
  for (const double x : CrossCheckValues()) {
    const ExactDecimal exact = ExactMagnitude(x);
    const std::size_t width = any_width(random);
    const std::size_t decimals =
        std::uniform_int_distribution<std::size_t>(0, std::min<std::size_t>(width, 20))(random);
    for (const Layout layout : {Layout{16, 8}, Layout{8, 3}, Layout{width, decimals}}) {
      const std::string expected = ExpectedField(x, exact, layout.width, layout.decimals);
      const NumberField field = DecimalField(x, layout.width, static_cast<int>(layout.decimals));
      const std::string_view actual = field.Text();
      // Only the first 20 mismatches are reported, to keep the log short, while the count covers
      // all of them for the final check.
      if (actual != expected && ++mismatches <= 20) {
        ADD_FAILURE() << HexOf(x) << " in " << layout.width << "/" << layout.decimals << ": got \""
                      << actual << "\", exact rounding gives \"" << expected << "\"";
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
