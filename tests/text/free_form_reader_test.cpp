/*
 * Tests FreeFormRead, which fills integer, float and text items in list-directed style from lines
 * drawn out of a LineSource, and tests LineSource itself, which splits text or a file descriptor
 * into lines. Each FreeFormRead starts on a fresh line and pulls more lines while items remain;
 * whatever is left of its last line is dropped. Items hold a sentinel before each read so the
 * tests can see which ones got no value. Each call returns the read's status, which no later call
 * changes once a fault has occurred. Descriptor tests cover pipes fed in pieces by a thread,
 * interrupted reads, read errors and limits on line length and memory.
 */
#include "text/free_form_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/descriptor_bytes.h"

namespace {

// What an item holds before a read; an item that gets no value still holds it afterwards.
constexpr std::int32_t kHeld = 4242;
constexpr double kHeldFloat = 42.5;
const std::string kHeldText = "held";
// The cases expect this for whole-number items given a fraction or exponent whose value lies
// outside int32, such as 3e9 or 2147483648.0.
constexpr std::int32_t kMinInt = std::numeric_limits<std::int32_t>::min();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Compared only through SameDouble, since NaN never equals itself.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The input as a readable one-liner for failure messages.
std::string Shown(const std::string& input) {
  std::string shown;
  for (char c : input.substr(0, 60)) {
    if (c == '\n') {
      shown += "\\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (c == '\t') {
      shown += "\\t";
    } else if (c == '\0') {
      shown += "\\0";
    } else {
      shown += c;
    }
  }
  // Inputs longer than 60 bytes are cut and tagged with their full size, so failure messages for
  // the 2050-byte cases stay readable.
  if (input.size() > 60) shown += "... (" + std::to_string(input.size()) + " bytes)";
  return shown;
}

// s cut or blank-padded to n characters, as a text item of capacity n holds it.
std::string Fit(const std::string& s, std::size_t n) {
  std::string fitted = s.substr(0, n);
  fitted.resize(n, ' ');
  return fitted;
}

// Treats any two NaNs as equal and tells -0.0 from 0.0 by sign bit, which plain == would not; the
// "-0" and "-1e-400" cases depend on this.
bool SameDouble(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

struct TextCase {
  std::string input;
  std::size_t capacity;
  std::string expected;  // before padding to the capacity
  // Checked both as the return value of Text and as Status() afterwards.
  int status;
};

void ExpectText(const TextCase& c) {
  LineSource source = LineSource::FromText(c.input);
  FreeFormRead read(source);
  // The item starts as "held" padded to the capacity, so an expected value of kHeldText shows the
  // item was not written.
  std::string item = Fit(kHeldText, c.capacity);
  int status = read.Text(item);
  EXPECT_EQ(item, Fit(c.expected, c.capacity)) << "input: " << Shown(c.input);
  EXPECT_EQ(status, c.status) << "input: " << Shown(c.input);
  EXPECT_EQ(read.Status(), c.status) << "input: " << Shown(c.input);
}

// An unquoted value ends at a blank, tab, comma, slash or NUL and keeps a quote inside it, as in
// ab'cd. A quoted value, where a doubled quote mark of either kind stands for itself, may run over
// several lines, and the line ends add nothing. In r*c only the first star is a repeat, so 2*3*x
// gives "3*x". A value over 80 is cut to 80, but 2050 bytes, an unclosed quote or a zero repeat
// gives 59; an unholdable repeat count gives 64, and no line at all gives 24.
TEST(FreeFormReadText, TypedNameOfEightyCharacters) {
  const TextCase cases[] = {
      {"   run1   \n", 80, "run1", 0},
      {"\t run1\t\n", 80, "run1", 0},
      {"my file\n", 80, "my", 0},
      {"'my file'\n", 80, "my file", 0},
      {"'it''s'\n", 80, "it's", 0},
      {"\"it\"\"s\"\n", 80, "it\"s", 0},
      {"\"a 'b'\"\n", 80, "a 'b'", 0},
      {"'a, b/c \"d\"'\n", 80, "a, b/c \"d\"", 0},
      {"ab'cd\n", 80, "ab'cd", 0},
      {"''\n", 80, "", 0},
      {"dir/run1\n", 80, "dir", 0},
      {"run1,run2\n", 80, "run1", 0},
      {std::string("ab\0cd\n", 6), 80, "ab", 0},
      {"T\n", 80, "T", 0},
      {"*abc\n", 80, "*abc", 0},
      {"3*abc\n", 80, "abc", 0},
      {"2*3*x\n", 80, "3*x", 0},
      {"2*'x y'\n", 80, "x y", 0},
      {"2*\n", 80, kHeldText, 0},
      {"3*/\n", 80, kHeldText, 0},
      {",\n", 80, kHeldText, 0},
      {"/\n", 80, kHeldText, 0},
      {"\nrun1\n", 80, "run1", 0},
      {"\n  \n\t\nrun1\n", 80, "run1", 0},
      {std::string(100, 'x') + "\n", 80, std::string(80, 'x'), 0},
      {std::string(2050, 'x') + "\n", 80, kHeldText, 59},
      {"'ab\ncd'\n", 80, "abcd", 0},
      {"'ab\n\ncd'\n", 80, "abcd", 0},
      // A quote at the end of a line closes the value, even if the next line starts with one.
      {"'ab'\n'cd'\n", 80, "ab", 0},
      {"'ab\n", 80, kHeldText, 59},
      {"'ab\n\n  \n", 80, kHeldText, 59},
      {"0*abc\n", 80, kHeldText, 59},
      {"99999999999*abc\n", 80, kHeldText, 64},
      {"", 80, kHeldText, 24},
      {"\n\n", 80, kHeldText, 24},
      {"run1", 80, "run1", 0},
      {"run1\r\n", 80, "run1", 0},
  };
  for (const TextCase& c : cases)
    ExpectText(c);
}

// A capacity of 1 keeps just the first character, so "No" answers "N", and an empty quoted value
// pads to a single blank.
TEST(FreeFormReadText, AnswerOfOneCharacter) {
  const TextCase cases[] = {
      {"No\n", 1, "N", 0},    {"yes\n", 1, "y", 0}, {"'n'\n", 1, "n", 0},
      {"    y\n", 1, "y", 0}, {"5\n", 1, "5", 0},   {"''\n", 1, " ", 0},
  };
  for (const TextCase& c : cases)
    ExpectText(c);
}

// The ceiling of 2049 counts value characters after quotes are undone. A doubled quote counts
// once, and a quoted value split over two lines counts 1000 + 1049; one character more anywhere
// gives 59.
TEST(FreeFormReadText, ValueOfAtMost2049Characters) {
  const std::string a2049(2049, 'a');
  const std::string a2048(2048, 'a');
  const std::string a1000(1000, 'a');
  const std::string a1049(1049, 'a');
  const std::string a1050(1050, 'a');
  const TextCase cases[] = {
      {a2049 + "\n", 2049, a2049, 0},
      {a2049 + "b\n", 2049, kHeldText, 59},
      {"'" + a2049 + "'\n", 2049, a2049, 0},
      {"'" + a2049 + "b'\n", 2049, kHeldText, 59},
      // A doubled quote is one character of the value.
      {"'" + a2048 + "'''\n", 2049, a2048 + "'", 0},
      {"'" + a2049 + "'''\n", 2049, kHeldText, 59},
      {"'" + a1000 + "\n" + a1049 + "'\n", 2049, a2049, 0},
      {"'" + a1000 + "\n" + a1050 + "'\n", 2049, kHeldText, 59},
      {"3*" + a2049 + "\n", 2049, a2049, 0},
      {"3*" + a2049 + "b\n", 2049, kHeldText, 59},
  };
  for (const TextCase& c : cases)
    ExpectText(c);
}

struct IntegerCase {
  std::string input;
  std::vector<std::int32_t> expected;  // as many items as values here
  int status;
};

// All items are read through the same FreeFormRead, and only the final Status() is checked, since
// calls after a fault change nothing.
void ExpectIntegers(const IntegerCase& c) {
  LineSource source = LineSource::FromText(c.input);
  FreeFormRead read(source);
  std::vector<std::int32_t> items(c.expected.size(), kHeld);
  for (std::int32_t& item : items)
    read.Integer(item);
  EXPECT_EQ(items, c.expected) << "input: " << Shown(c.input);
  EXPECT_EQ(read.Status(), c.status) << "input: " << Shown(c.input);
}

// Values are separated by blanks, tabs, a comma with optional blanks around it, or line ends, and
// blank lines are skipped. Extra values on the line, even non-numbers, are ignored. A value
// outside int32 gives 64 and a non-number gives 59, each leaving that item and later ones as they
// were. Running out of lines gives 24 and keeps the items already filled.
TEST(FreeFormReadInteger, CountAndLayoutFlag) {
  const IntegerCase cases[] = {
      {"3 1\n", {3, 1}, 0},
      {"3,1\n", {3, 1}, 0},
      {"3 , 1\n", {3, 1}, 0},
      {"3\t,\t1\n", {3, 1}, 0},
      {"3\n1\n", {3, 1}, 0},
      {"3\n\n   \n1\n", {3, 1}, 0},
      {"3 1 9 9\n", {3, 1}, 0},
      {"3 1 x y\n", {3, 1}, 0},
      {"+7 -0012\n", {7, -12}, 0},
      {"2147483647 -2147483648\n", {2147483647, kMinInt}, 0},
      {"2147483648 5\n", {kHeld, kHeld}, 64},
      {"-2147483649 5\n", {kHeld, kHeld}, 64},
      {"12345678901234567890123 5\n", {kHeld, kHeld}, 64},
      {"abc 5\n", {kHeld, kHeld}, 59},
      {"3 alone\n", {3, kHeld}, 59},
      {"3\n", {3, kHeld}, 24},
      {"3", {3, kHeld}, 24},
      {"3 1\r\n", {3, 1}, 0},
  };
  for (const IntegerCase& c : cases)
    ExpectIntegers(c);
}

// A comma with no value before it is a null that leaves its item unchanged, even after leading
// blank lines, as "\n,2" shows. A slash leaves every remaining item unchanged with status 0. With
// two items "3,,2" stops at the null, while "3,,,2" has room for four.
TEST(FreeFormReadInteger, NullValuesAndSlash) {
  const IntegerCase cases[] = {
      {",2\n", {kHeld, 2}, 0},
      {"\n,2\n", {kHeld, 2}, 0},
      {"  \n\t,2\n", {kHeld, 2}, 0},
      {",,2\n", {kHeld, kHeld, 2}, 0},
      {"3,,2\n", {3, kHeld}, 0},
      {"3, ,2\n", {3, kHeld}, 0},
      {"3,\t,2\n", {3, kHeld}, 0},
      {"3,,,2\n", {3, kHeld, kHeld, 2}, 0},
      // A comma that starts a line is a null only after a line that ended with a comma.
      {"3,\n,2\n", {3, kHeld}, 0},
      {"3,\n,2\n", {3, kHeld, 2}, 0},
      {"3 ,\n\n  \n  ,2\n", {3, kHeld, 2}, 0},
      {"3\n,2\n", {3, 2}, 0},
      {"3\n\n,2\n", {3, 2}, 0},
      {"3/\n", {3, kHeld}, 0},
      {"3 / 4\n", {3, kHeld}, 0},
      {"/ 4\n", {kHeld, kHeld}, 0},
      {"3,/\n4\n", {3, kHeld}, 0},
      {"3\n/\n4\n", {3, kHeld}, 0},
  };
  for (const IntegerCase& c : cases)
    ExpectIntegers(c);
}

TEST(FreeFormReadInteger, RepeatCounts) {
  const IntegerCase cases[] = {
      {"2*7\n", {7, 7}, 0},
      {"3*7 8\n", {7, 7, 7, 8}, 0},
      {"1*7 8\n", {7, 8}, 0},
      {"2*\n", {kHeld, kHeld}, 0},
      {"2* 5\n", {kHeld, kHeld, 5}, 0},
      {"1*,5\n", {kHeld, 5}, 0},
      {"1* ,5\n", {kHeld, 5}, 0},
      {"1*,,5\n", {kHeld, kHeld, 5}, 0},
      {"2*\n,5\n", {kHeld, kHeld, 5}, 0},
      {"2*/ 5\n", {kHeld, kHeld, kHeld}, 0},
      {"2*5,,7\n", {5, 5, kHeld, 7}, 0},
      {"2*1.5e1\n", {15, 15}, 0},
      {"0*5 1\n", {kHeld, kHeld}, 59},
      {"-2*5 1\n", {kHeld, kHeld}, 59},
      {"+2*5 1\n", {kHeld, kHeld}, 59},
      {"*5 1\n", {kHeld, kHeld}, 59},
      {"2*3*4\n", {kHeld, kHeld}, 59},
      {"2.5*5 1\n", {kHeld, kHeld}, 64},
      {"1e1*5 1\n", {kHeld, kHeld}, 64},
      {"99999999999*5 1\n", {kHeld, kHeld}, 64},
      {"2*x 1\n", {kHeld, kHeld}, 59},
      {"2*'x' 1\n", {kHeld, kHeld}, 64},
  };
  for (const IntegerCase& c : cases)
    ExpectIntegers(c);
}

// A whole-number item takes a number with a fraction or exponent and keeps its integer part toward
// zero: 2.5 gives 2, -2.7 gives -2, and 1.5+1 gives 15. Yet 1+3 gives 64, as do logicals, quoted
// values, INF, NaN and a bare exponent letter. Malformed numbers such as 1..2, 0x10, or a CR
// inside the line give 59.
TEST(FreeFormReadInteger, FractionsExponentsAndFaults) {
  const IntegerCase cases[] = {
      {"2.5 -2.7\n", {2, -2}, 0},
      {"1e3 1.5d1\n", {1000, 15}, 0},
      {"1.5+1 -15.-1\n", {15, -1}, 0},
      {".5 5.\n", {0, 5}, 0},
      {"2147483647.9 -2147483648.9\n", {2147483647, kMinInt}, 0},
      {"3e9 5\n", {kMinInt, 5}, 0},
      {"-1e300 5\n", {kMinInt, 5}, 0},
      {"2147483648.0 5\n", {kMinInt, 5}, 0},
      {"-2147483649.0 5\n", {kMinInt, 5}, 0},
      // Too large for a double: no integer part to stand in for.
      {"1e999 5\n", {kHeld, kHeld}, 64},
      {"-1e999 5\n", {kHeld, kHeld}, 64},
      {"1d400 5\n", {kHeld, kHeld}, 64},
      {"2.5q999 5\n", {kHeld, kHeld}, 64},
      {"1 2*1e999 5\n", {1, kHeld, kHeld}, 64},
      {"1d-999 5\n", {0, 5}, 0},
      {"T 5\n", {kHeld, kHeld}, 64},
      {"f 5\n", {kHeld, kHeld}, 64},
      {".T 5\n", {kHeld, kHeld}, 64},
      {"'T' 5\n", {kHeld, kHeld}, 64},
      {"'12' 5\n", {kHeld, kHeld}, 64},
      {"1+3 5\n", {kHeld, kHeld}, 64},
      {"INF 5\n", {kHeld, kHeld}, 64},
      {"nan 5\n", {kHeld, kHeld}, 64},
      {"1e 5\n", {kHeld, kHeld}, 64},
      {"1.5e3+4 5\n", {kHeld, kHeld}, 64},
      {"- 5\n", {kHeld, kHeld}, 59},
      {". 5\n", {kHeld, kHeld}, 59},
      {"e5 5\n", {kHeld, kHeld}, 59},
      {"--1 5\n", {kHeld, kHeld}, 59},
      {"1..2 5\n", {kHeld, kHeld}, 59},
      {"1e2e3 5\n", {kHeld, kHeld}, 59},
      {"1- 5\n", {kHeld, kHeld}, 59},
      {"0x10 5\n", {kHeld, kHeld}, 59},
      {"(1,2) 5\n", {kHeld, kHeld}, 59},
      {"1\r5\n", {kHeld, kHeld}, 59},
      {"'12 5\n", {kHeld, kHeld}, 59},
  };
  for (const IntegerCase& c : cases)
    ExpectIntegers(c);
}

struct FloatCase {
  std::string input;
  std::vector<double> expected;
  int status;
};

// SameDouble lets the cases expect NaN and a signed zero exactly.
void ExpectFloats(const FloatCase& c) {
  LineSource source = LineSource::FromText(c.input);
  FreeFormRead read(source);
  std::vector<double> items(c.expected.size(), kHeldFloat);
  for (double& item : items)
    read.Float(item);
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_PRED2(SameDouble, items[i], c.expected[i])
        << "item " << i << ", input: " << Shown(c.input);
  }
  EXPECT_EQ(read.Status(), c.status) << "input: " << Shown(c.input);
}

// Floats accept the exponent letters e, d and q in either case, a signed exponent with no letter,
// and inf, infinity and nan in any case with an optional sign. Underflow gives a signed zero, and
// a value beyond the largest double gives 64. Near-miss spellings such as INFIN, nan(1) or inf*2
// also give 64, while 1.5x, 1.5.2, 0x1p3 and +-1 give 59.
TEST(FreeFormReadFloat, ReferenceAndFactor) {
  const FloatCase cases[] = {
      {"-100.0 627.51\n", {-100.0, 627.51}, 0},
      {"1 .5\n", {1.0, 0.5}, 0},
      {"+.5 5.\n", {0.5, 5.0}, 0},
      {"1.5d3 1.5E-3\n", {1500.0, 0.0015}, 0},
      {"2q1 1.5+3\n", {20.0, 1500.0}, 0},
      {"1.5-3 -1.5+3\n", {0.0015, -1500.0}, 0},
      {"1D+2 1Q-2\n", {100.0, 0.01}, 0},
      {"1+3 -0\n", {1000.0, -0.0}, 0},
      {"-inf NaN\n", {-kInf, kNaN}, 0},
      {"Infinity +INF\n", {kInf, kInf}, 0},
      {"-nan iNfInItY\n", {kNaN, kInf}, 0},
      {"2*-inf\n", {-kInf, -kInf}, 0},
      {"1.7976931348623157e308 4.9e-324\n", {1.7976931348623157e308, 4.9e-324}, 0},
      {"2.2250738585072014e-308 1e-400\n", {2.2250738585072014e-308, 0.0}, 0},
      {"-1e-400 1\n", {-0.0, 1.0}, 0},
      {"1e999 1\n", {kHeldFloat, kHeldFloat}, 64},
      {"-1.8e308 1\n", {kHeldFloat, kHeldFloat}, 64},
      {"1 2d\n", {1.0, kHeldFloat}, 64},
      {"1-2-3 1\n", {kHeldFloat, kHeldFloat}, 64},
      {"N 1\n", {kHeldFloat, kHeldFloat}, 64},
      {"INFIN 1\n", {kHeldFloat, kHeldFloat}, 64},
      {"infinityx 1\n", {kHeldFloat, kHeldFloat}, 64},
      {"nan(1) 1\n", {kHeldFloat, kHeldFloat}, 64},
      {"inf*2 1\n", {kHeldFloat, kHeldFloat}, 64},
      {"TRUE 1\n", {kHeldFloat, kHeldFloat}, 64},
      {"'1.5' 1\n", {kHeldFloat, kHeldFloat}, 64},
      {"1.5x 1\n", {kHeldFloat, kHeldFloat}, 59},
      {"1.5.2 1\n", {kHeldFloat, kHeldFloat}, 59},
      {"0x1p3 1\n", {kHeldFloat, kHeldFloat}, 59},
      {"+-1 1\n", {kHeldFloat, kHeldFloat}, 59},
  };
  for (const FloatCase& c : cases)
    ExpectFloats(c);
}

// The result must come from every digit: 1 followed by 1000 zeros with e-1000 is exactly 1, yet
// without the exponent it overflows with 64. A 30-digit negative exponent underflows to zero, and
// an exponent padded with 1000 zeros still means 5.
TEST(FreeFormReadFloat, LongDigitStringsRoundCorrectly) {
  const std::string zeros1000(1000, '0');
  const FloatCase cases[] = {
      {"1" + zeros1000 + "e-1000\n", {1.0}, 0},
      {"0." + std::string(499, '0') + "1e500\n", {1.0}, 0},
      {zeros1000 + "2.5" + zeros1000 + "\n", {2.5}, 0},
      {"1" + zeros1000 + "\n", {kHeldFloat}, 64},
      {"0." + zeros1000 + "1\n", {0.0}, 0},
      // 2^53 + 1 lies halfway between two doubles: ties go to even, anything above goes up,
      // even when what lies above is a digit far beyond the first few hundred.
      {"9007199254740993\n", {9007199254740992.0}, 0},
      {"9007199254740993." + zeros1000 + "1\n", {9007199254740994.0}, 0},
      {"9007199254740993" + zeros1000 + "1e-1001\n", {9007199254740994.0}, 0},
      {"1e" + std::string(30, '9') + "\n", {kHeldFloat}, 64},
      {"1e-" + std::string(30, '9') + "\n", {0.0}, 0},
      {"1e" + zeros1000 + "5\n", {1e5}, 0},
  };
  for (const FloatCase& c : cases)
    ExpectFloats(c);
}

// The record as the input-file reader takes it: the run of targets follows the count.
struct Record {
  std::int32_t num = kHeld;
  std::string lab = Fit(kHeldText, 80);
  std::int32_t pos = kHeld;
  double eng = kHeldFloat;
  std::int32_t nlink = kHeld;
  std::vector<std::int32_t> links;
  int status = 0;
};

Record ReadRecord(LineSource& source) {
  Record record;
  // Room for up to 200 targets, each preset to kHeld so unfilled ones show.
  std::vector<std::int32_t> targets(200, kHeld);
  FreeFormRead read(source);
  read.Integer(record.num);
  read.Text(record.lab);
  read.Integer(record.pos);
  read.Float(record.eng);
  read.Integer(record.nlink);
  // nlink chooses how many targets to read. If no count was read, or the count is zero or
  // negative, none are read; counts over 200 are clamped. So -2 reads nothing and leaves "7 7" on
  // the line.
  std::size_t count =
      record.nlink == kHeld ? 0 : static_cast<std::size_t>(std::clamp(record.nlink, 0, 200));
  // Only this status is kept; because a fault sticks, it also reports a fault from any earlier
  // item of the record.
  record.status = read.Integers(std::span(targets.data(), count));
  // links keeps just the first count entries, so a target left unfilled shows as kHeld.
  record.links.assign(targets.begin(), targets.begin() + static_cast<std::ptrdiff_t>(count));
  return record;
}

struct RecordCase {
  std::string input;
  Record expected;
};

// Whole records are read with one FreeFormRead. Values may be spread over lines with blank lines
// between them, and a repeat may cover part of the targets and be followed by a value on the next
// line. An unquoted label containing a blank splits there, so "state" fails as the integer pos
// with 59. A lone slash leaves every field held with status 0.
TEST(FreeFormReadRecord, GeometryRecords) {
  const RecordCase cases[] = {
      {"1 R 1 -100.0 1 2\n", {1, Fit("R", 80), 1, -100.0, 1, {2}, 0}},
      {"1 R 1\n-100.0 1 2\n", {1, Fit("R", 80), 1, -100.0, 1, {2}, 0}},
      {"1 R 1\n\n-100.0\n1\n2\n", {1, Fit("R", 80), 1, -100.0, 1, {2}, 0}},
      {"3 P 3 -100.1 0 7 7\n", {3, Fit("P", 80), 3, -100.1, 0, {}, 0}},
      {"3 P 3 -100.1 -2 7 7\n", {3, Fit("P", 80), 3, -100.1, -2, {}, 0}},
      {"2 TS 2 -99.9 3 3*4\n", {2, Fit("TS", 80), 2, -99.9, 3, {4, 4, 4}, 0}},
      {"2 TS 2 -99.9 3 2*4\n5\n", {2, Fit("TS", 80), 2, -99.9, 3, {4, 4, 5}, 0}},
      {"2 TS 2 -99.9 3 2*\n", {2, Fit("TS", 80), 2, -99.9, 3, {kHeld, kHeld, kHeld}, 24}},
      {"2 TS 2 -99.9 3 1 / 9\n", {2, Fit("TS", 80), 2, -99.9, 3, {1, kHeld, kHeld}, 0}},
      {"2 TS 2 -99.9 3 1,,3\n", {2, Fit("TS", 80), 2, -99.9, 3, {1, kHeld, 3}, 0}},
      {"6 X 6 -1.0 2 7\n8\n", {6, Fit("X", 80), 6, -1.0, 2, {7, 8}, 0}},
      {"1 'Transition state 1' 1 -99.0 0\n",
       {1, Fit("Transition state 1", 80), 1, -99.0, 0, {}, 0}},
      {"1 Transition state 1 -99.0 0\n",
       {1, Fit("Transition", 80), kHeld, kHeldFloat, kHeld, {}, 59}},
      {"1 R 1 -100.0 2 9 x\n", {1, Fit("R", 80), 1, -100.0, 2, {9, kHeld}, 59}},
      {"1 R 1\n", {1, Fit("R", 80), 1, kHeldFloat, kHeld, {}, 24}},
      {"1 'R 1 -100.0 1 2\n", {1, Fit(kHeldText, 80), kHeld, kHeldFloat, kHeld, {}, 59}},
      {"1,,1 -100.0 1 2\n", {1, Fit(kHeldText, 80), 1, -100.0, 1, {2}, 0}},
      {"/\n", {kHeld, Fit(kHeldText, 80), kHeld, kHeldFloat, kHeld, {}, 0}},
  };
  for (const RecordCase& c : cases) {
    LineSource source = LineSource::FromText(c.input);
    Record got = ReadRecord(source);
    const Record& want = c.expected;
    EXPECT_EQ(got.num, want.num) << Shown(c.input);
    EXPECT_EQ(got.lab, want.lab) << Shown(c.input);
    EXPECT_EQ(got.pos, want.pos) << Shown(c.input);
    EXPECT_PRED2(SameDouble, got.eng, want.eng) << Shown(c.input);
    EXPECT_EQ(got.nlink, want.nlink) << Shown(c.input);
    EXPECT_EQ(got.links, want.links) << Shown(c.input);
    EXPECT_EQ(got.status, want.status) << Shown(c.input);
  }
}

// With nlink 0 the trailing "7 7" are dropped with the rest of the line when the read ends, so the
// next record starts at 4.
TEST(FreeFormReadRecord, ZeroTargetsLeaveTheRestOfTheLine) {
  LineSource source = LineSource::FromText("3 P 3 -100.1 0 7 7\n4 Q 4 -1.0 0\n");
  EXPECT_EQ(ReadRecord(source).num, 3);
  Record next = ReadRecord(source);
  EXPECT_EQ(next.num, 4);
  EXPECT_EQ(next.status, 0);
}

// One repeated value is converted by each item that takes it: 12 fills an integer, a 4-wide text
// and a float. A quoted repeated value suits only text, so the integer gets 64 and keeps 12. The
// 2050-character repeated number underflows to 0.0 as a float, yet a text item given the same
// value reports 59 and keeps "ab  ".
TEST(FreeFormReadRecord, RepeatedValueTakenByItemsOfOtherKinds) {
  LineSource source = LineSource::FromText("3*12 x\n");
  FreeFormRead read(source);
  std::int32_t whole = kHeld;
  std::string text = Fit(kHeldText, 4);
  double real = kHeldFloat;
  read.Integer(whole);
  read.Text(text);
  EXPECT_EQ(read.Float(real), 0);
  EXPECT_EQ(whole, 12);
  EXPECT_EQ(text, "12  ");
  EXPECT_EQ(real, 12.0);

  LineSource quoted = LineSource::FromText("2*'ab' 5\n");
  FreeFormRead second(quoted);
  second.Text(text);
  EXPECT_EQ(text, "ab  ");
  EXPECT_EQ(second.Integer(whole), 64);
  EXPECT_EQ(whole, 12);

  // A number text may be longer than any text value.
  LineSource longNumber = LineSource::FromText("2*0." + std::string(2047, '0') + "1\n");
  FreeFormRead third(longNumber);
  EXPECT_EQ(third.Float(real), 0);
  EXPECT_EQ(real, 0.0);
  EXPECT_EQ(third.Text(text), 59);
  EXPECT_EQ(text, "ab  ");
}

// Each FreeFormRead on one source begins at the next unread line: the rest of "1 2 3" is dropped,
// and a quoted value spanning two lines uses both. A read made after the last line reports 24
// straight from construction.
TEST(FreeFormReadSequence, EachReadStartsOnANewLine) {
  LineSource source = LineSource::FromText("1 2 3\n4\n3*5\n6\n'ab\ncd' 7\n8");
  auto readOne = [&source] {
    FreeFormRead read(source);
    std::int32_t value = kHeld;
    read.Integer(value);
    return value;
  };
  EXPECT_EQ(readOne(), 1);
  EXPECT_EQ(readOne(), 4);
  EXPECT_EQ(readOne(), 5);  // the repeats left over end with the read
  EXPECT_EQ(readOne(), 6);
  {
    FreeFormRead read(source);
    std::string text = Fit("", 4);
    read.Text(text);
    EXPECT_EQ(text, "abcd");
  }
  EXPECT_EQ(readOne(), 8);  // a last line without LF counts
  FreeFormRead atEnd(source);
  EXPECT_EQ(atEnd.Status(), 24);
}

// A FreeFormRead that reads no items still takes one line, whether it is blank, text, a slash or
// an unclosed quote, each with status 0.
TEST(FreeFormReadSequence, ReadWithNoItemsUsesUpOneLine) {
  LineSource source = LineSource::FromText("\nsome text 1 2\n/\n'open quote\n9\n");
  for (int i = 0; i < 4; ++i) {
    FreeFormRead pause(source);
    EXPECT_EQ(pause.Status(), 0) << "line " << i;
  }
  FreeFormRead read(source);
  std::int32_t value = kHeld;
  EXPECT_EQ(read.Integer(value), 0);
  EXPECT_EQ(value, 9);
  FreeFormRead atEnd(source);
  EXPECT_EQ(atEnd.Status(), 24);
}

// After the second Integer call returns 59, later calls of every kind return 59 and write nothing;
// text keeps "hel", the 3-wide cut of "held".
TEST(FreeFormReadSequence, CallsAfterAFaultChangeNothing) {
  LineSource source = LineSource::FromText("7 x 8 9 abc\n10\n");
  FreeFormRead read(source);
  std::int32_t first = kHeld;
  std::int32_t second = kHeld;
  std::int32_t run[2] = {kHeld, kHeld};
  std::string text = Fit(kHeldText, 3);
  double real = kHeldFloat;
  EXPECT_EQ(read.Integer(first), 0);
  EXPECT_EQ(read.Integer(second), 59);
  EXPECT_EQ(read.Integer(second), 59);
  EXPECT_EQ(read.Text(text), 59);
  EXPECT_EQ(read.Float(real), 59);
  EXPECT_EQ(read.Integers(run), 59);
  EXPECT_EQ(read.Status(), 59);
  EXPECT_EQ(first, 7);
  EXPECT_EQ(second, kHeld);
  EXPECT_EQ(text, "hel");
  EXPECT_EQ(real, kHeldFloat);
  EXPECT_EQ(run[0], kHeld);
  EXPECT_EQ(run[1], kHeld);
  // The line the fault happened in is used up.
  FreeFormRead next(source);
  EXPECT_EQ(next.Integer(first), 0);
  EXPECT_EQ(first, 10);
}

// A slash inside quotes is text, but a bare slash ends the read: the two-item run and the float
// stay unchanged and the status stays 0.
TEST(FreeFormReadSequence, SlashEndsEveryLaterItem) {
  LineSource source = LineSource::FromText("1 'a/b' / 3 4\n5\n");
  FreeFormRead read(source);
  std::int32_t first = kHeld;
  std::string text = Fit("", 3);
  std::int32_t run[2] = {kHeld, kHeld};
  double real = kHeldFloat;
  read.Integer(first);
  read.Text(text);
  read.Integers(run);
  EXPECT_EQ(read.Float(real), 0);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(text, "a/b");
  EXPECT_EQ(run[0], kHeld);
  EXPECT_EQ(real, kHeldFloat);
}

// NextLine splits on LF and drops one CR just before it. A CR elsewhere stays, so "a\r\r\n" yields
// "a\r" and "c\rd" is one line. A final line without LF counts, and 24 repeats once the lines run
// out.
TEST(LineSourceLines, LineEnds) {
  LineSource source = LineSource::FromText("a\r\r\nb\r\n\n\r\nc\rd\nlast");
  std::vector<std::string> lines;
  std::string_view line;
  int status = 0;
  while ((status = source.NextLine(line)) == 0)
    lines.emplace_back(line);
  EXPECT_EQ(status, 24);
  EXPECT_EQ(lines, (std::vector<std::string>{"a\r", "b", "", "", "c\rd", "last"}));
  EXPECT_EQ(source.NextLine(line), 24);
}

TEST(LineSourceLines, CrLfAndLfReadTheSame) {
  // The fixture's bytes with every CR removed must read exactly as the file does, once through a
  // descriptor source and once through a text source.
  int fd = open(ZORVANE_FIXTURES "/reader/job_crlf.inp", O_RDONLY);
  ASSERT_GE(fd, 0);
  const std::string crlf = DescriptorBytes(fd);
  ASSERT_NE(crlf.find("\r\n"), std::string::npos);
  std::string lf = crlf;
  lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());

  LineSource fromFile(fd);
  LineSource fromText = LineSource::FromText(lf);
  // Both sources go through the same reads: a name line, a settings line, an energies line, three
  // records, and then nothing left.
  for (LineSource* source : {&fromFile, &fromText}) {
    std::string name = Fit("", 80);
    std::int32_t neng = kHeld;
    std::int32_t flag = kHeld;
    double eref = kHeldFloat;
    double efac = kHeldFloat;
    // A temporary read takes one line and ends with this statement.
    FreeFormRead(*source).Text(name);
    FreeFormRead settings(*source);
    settings.Integer(neng);
    settings.Integer(flag);
    FreeFormRead energies(*source);
    energies.Float(eref);
    energies.Float(efac);
    EXPECT_EQ(name, Fit("Rxn1", 80));
    EXPECT_EQ(neng, 3);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(eref, -100.0);
    EXPECT_EQ(efac, 627.51);
    Record r1 = ReadRecord(*source);
    Record r2 = ReadRecord(*source);
    Record r3 = ReadRecord(*source);
    EXPECT_EQ(r1.lab, Fit("Reactant A", 80));
    EXPECT_EQ(r1.links, (std::vector<std::int32_t>{2}));
    EXPECT_EQ(r2.eng, -99.9);
    EXPECT_EQ(r2.links, (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(r3.eng, -100.1);
    EXPECT_EQ(r3.status, 0);
    EXPECT_EQ(FreeFormRead(*source).Status(), 24);
  }
  close(fd);
}

// A 10002-byte line of blanks and tabs is read whole, with the two numbers at its middle and its
// end.
TEST(LineSourceLines, LongLinesAreReadWhole) {
  std::string input = std::string(5000, ' ') + "7" + std::string(5000, '\t') + "8\n";
  LineSource source = LineSource::FromText(input);
  FreeFormRead read(source);
  std::int32_t values[2] = {kHeld, kHeld};
  EXPECT_EQ(read.Integers(values), 0);
  EXPECT_EQ(values[0], 7);
  EXPECT_EQ(values[1], 8);
}

// The second FromText argument caps the bytes of a line before its LF. A longer line gives 98 when
// it is reached, even with no final LF as in "12345", or as the second line after "1" has been
// read.
TEST(LineSourceLines, LineBeyondTheLimitIsOutOfMemory) {
  struct Case {
    std::string input;
    std::size_t limit;
    std::size_t items;
    int status;
  };
  const Case cases[] = {
      {"1234\n", 4, 1, 0},      {"12345\n", 4, 1, 98},
      {"123\r\n", 4, 1, 0},  // the CR counts: the limit is on the bytes before the LF
      {"1234\r\n", 4, 1, 98},   {"12345", 4, 1, 98},
      {"1\n23456\n", 4, 2, 98},
  };
  for (const Case& c : cases) {
    LineSource source = LineSource::FromText(c.input, c.limit);
    FreeFormRead read(source);
    std::vector<std::int32_t> values(c.items, kHeld);
    EXPECT_EQ(read.Integers(values), c.status) << Shown(c.input);
  }
  // The fault stays with the source.
  LineSource source = LineSource::FromText("12345\n1\n", 4);
  std::string_view line;
  EXPECT_EQ(source.NextLine(line), 98);
  EXPECT_EQ(source.NextLine(line), 98);
}

// The writing end of a pipe, fed by a thread in pieces so that the reader meets partial lines.
class PipeFeed {
 public:
  explicit PipeFeed(std::vector<std::string> pieces) {
    // A reader that stops early must not kill the test with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    int ends[2];
    if (pipe(ends) != 0) throw std::runtime_error("pipe");
    readEnd_ = ends[0];
    // The thread owns the pieces and the write end. It sleeps after each piece so the reader tends
    // to see them separately, and closing the write end gives the reader end of input.
    writer_ = std::thread([pieces = std::move(pieces), writeEnd = ends[1]] {
      for (const std::string& piece : pieces) {
        std::size_t written = 0;
        while (written < piece.size()) {
          ssize_t n = write(writeEnd, piece.data() + written, piece.size() - written);
          // A failed write, as when the read end is already closed, ends that piece without
          // retrying.
          if (n <= 0) break;
          written += static_cast<std::size_t>(n);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      close(writeEnd);
    });
  }
  // Closing the read end first makes a writer blocked on a full pipe fail and finish, so join
  // cannot hang.
  ~PipeFeed() {
    close(readEnd_);
    writer_.join();
  }
  int ReadEnd() const { return readEnd_; }

 private:
  int readEnd_ = -1;
  std::thread writer_;
};

// The pieces break tokens and the CR LF pair across writes, as "-10" + "0.0" and " 2\r" + "\n"
// show. The second record's last line holds only the count 3, so its targets run out with 24.
TEST(LineSourcePipe, PartialLinesAndEndOfInput) {
  PipeFeed feed({"1 R", " 1 -10", "0.0 1", " 2\r", "\n2 'Trans", "ition", " state'", " 2 -99",
                 ".9\n", "3", "\n"});
  LineSource source(feed.ReadEnd());
  Record first = ReadRecord(source);
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.eng, -100.0);
  EXPECT_EQ(first.links, (std::vector<std::int32_t>{2}));
  Record second = ReadRecord(source);
  EXPECT_EQ(second.lab, Fit("Transition state", 80));
  EXPECT_EQ(second.eng, -99.9);
  EXPECT_EQ(second.nlink, 3);
  EXPECT_EQ(second.status, 24);
  EXPECT_EQ(FreeFormRead(source).Status(), 24);
}

// Twenty thousand one-number lines are split at byte 70000, followed by a 300003-byte line, all
// read through one source.
TEST(LineSourcePipe, ManyLinesAndALongLine) {
  std::string many;
  for (int i = 0; i < 20000; ++i)
    many += std::to_string(i) + "\n";
  const std::string longLine = std::string(300000, ' ') + "77\n";
  PipeFeed feed({many.substr(0, 70000), many.substr(70000), longLine});
  LineSource source(feed.ReadEnd());
  for (std::int32_t i = 0; i < 20000; ++i) {
    FreeFormRead read(source);
    std::int32_t value = kHeld;
    // ASSERT stops the loop at the first bad line instead of reporting thousands of failures.
    ASSERT_EQ(read.Integer(value), 0) << "line " << i;
    ASSERT_EQ(value, i);
  }
  FreeFormRead read(source);
  std::int32_t value = kHeld;
  EXPECT_EQ(read.Integer(value), 0);
  EXPECT_EQ(value, 77);
  EXPECT_EQ(FreeFormRead(source).Status(), 24);
}

// With a cap of 1000 the 200000-byte line gives 98, and the source stays at 98 without reaching
// the "2" line.
TEST(LineSourcePipe, LineBeyondTheLimitIsOutOfMemory) {
  PipeFeed feed({"1\n", std::string(200000, 'x'), "\n2\n"});
  LineSource source(feed.ReadEnd(), 1000);
  EXPECT_EQ(FreeFormRead(source).Status(), 0);
  EXPECT_EQ(FreeFormRead(source).Status(), 98);
  EXPECT_EQ(FreeFormRead(source).Status(), 98);
}

// Counts SIGUSR1 deliveries; atomic because the handler runs asynchronously.
std::atomic<int> signalsCaught{0};
void CountSignal(int) {
  ++signalsCaught;
}

// A SIGUSR1 that interrupts the blocked read must not end it: the source retries, gets "5" once
// the writer sends it, and PlatformError stays 0.
TEST(LineSourcePipe, InterruptedReadIsRetried) {
  struct sigaction action {};
  action.sa_handler = CountSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: read(2) returns EINTR
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // pthread_kill aims the signal at this thread, the one blocked in read, and not at the writer.
  pthread_t reader = pthread_self();
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pthread_kill(reader, SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ssize_t n = write(ends[1], "5\n", 2);
    EXPECT_EQ(n, 2);
    close(ends[1]);
  });
  LineSource source(ends[0]);
  FreeFormRead read(source);
  std::int32_t value = kHeld;
  read.Integer(value);
  writer.join();
  close(ends[0]);
  // Restores the previous SIGUSR1 handler so later tests are unaffected.
  sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_EQ(signalsCaught.load(), 1);
  EXPECT_EQ(read.Status(), 0);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(source.PlatformError(), 0);
}

// read(2) on a directory descriptor fails with EISDIR. The source reports 39, keeps that errno in
// PlatformError, and returns 39 again on later calls.
TEST(LineSourceFailure, ReadFailureKeepsErrno) {
  int fd = open(ZORVANE_FIXTURES "/reader", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  LineSource source(fd);
  FreeFormRead read(source);
  EXPECT_EQ(read.Status(), 39);
  EXPECT_EQ(source.PlatformError(), EISDIR);
  std::string_view line;
  EXPECT_EQ(source.NextLine(line), 39);
  close(fd);
}

TEST(LineSourceFailure, MemoryRunningOutIsFault98) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
  // The endless line is read in a forked child under a 256 MiB address-space cap, so running out
  // of memory cannot disturb the test process; the child's exit code carries the status from
  // NextLine.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // One endless line in a process whose memory is capped.
    constexpr rlim_t kCap = rlim_t{256} << 20;
    rlimit cap{kCap, kCap};
    // Exit codes 1 and 2 mark setup failures, kept apart from the status under test.
    if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(1);
    // /dev/zero never yields an LF, so the line grows until the cap is reached.
    int fd = open("/dev/zero", O_RDONLY);
    if (fd < 0) _exit(2);
    LineSource source(fd);
    std::string_view line;
    _exit(source.NextLine(line));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 98);
}

}  // namespace
