/*
 * Checks the fixed-width text helpers against tables of cases. Assign cuts or blank-pads a source
 * to the destination's length. The Trimmed family drops only trailing blanks, and LeftAdjusted
 * moves leading blanks to the end. Contains searches the full stored width, and Joined fills a
 * FixedText from several operands, cut at its capacity and blank-filled. Destinations are both
 * std::string and FixedText<N>; only the space character counts as filler, so a tab is always kept
 * as text.
 */
#include "text/fixed_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Blanks(std::size_t n) {
  return std::string(n, ' ');
}

// Assign never changes the destination's length: "abc" into 1 keeps "a", "abc" into 80 becomes
// "abc" plus 77 blanks, and a tab is copied like any other character.
TEST(FixedTextAssign, CutsOrPadsToCapacity) {
  struct Case {
    std::string source;
    std::size_t capacity;
    std::string expected;
  };
  const Case cases[] = {
      {"abc", 1, "a"},     {"abc", 80, "abc" + Blanks(77)}, {"", 3, "   "}, {"abcd", 4, "abcd"},
      {"\tx", 4, "\tx  "},
  };
  for (const Case& c : cases) {
    // Starting from '#' bytes makes any byte that Assign leaves untouched show up in the
    // comparison.
    std::string d(c.capacity, '#');
    Assign(d, c.source);
    EXPECT_EQ(d, c.expected) << "source '" << c.source << "' into " << c.capacity;
  }
}

// All three functions follow one rule: only trailing spaces go, so a tab at either end stays.
// TrimmedLeftAdjusted also drops leading spaces, so "  ab  " gives "  ab" and "ab".
TEST(FixedTextTrim, RemovesTrailingBlanksOnly) {
  const std::string xy = "x" + Blanks(40) + "y";
  struct Case {
    std::string text;
    std::string trimmed;
    std::string trimmedLeftAdjusted;
  };
  const Case cases[] = {
      {Blanks(80), "", ""},
      {"", "", ""},
      {"  ab  ", "  ab", "ab"},
      {" a b ", " a b", "a b"},
      {"\tab", "\tab", "\tab"},
      {"ab\t", "ab\t", "ab\t"},
      // Blanks inside the text stay, however long the run of blanks after it.
      {xy + Blanks(300), xy, xy},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Trimmed(c.text), c.trimmed) << "'" << c.text << "'";
    EXPECT_EQ(TrimmedLength(c.text), c.trimmed.size()) << "'" << c.text << "'";
    EXPECT_EQ(TrimmedLeftAdjusted(c.text), c.trimmedLeftAdjusted) << "'" << c.text << "'";
  }
}

// One 'x' goes at every offset of blank strings up to 70 long, so the last non-blank falls on
// every position relative to a block. The expected length is always that offset plus one.
TEST(FixedTextTrim, FindsLastCharacterAtEveryOffsetOfABlankRun) {
  // The block-wise scan must not skip a character that ends a block boundary.
  for (std::size_t length = 0; length <= 70; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      std::string text = Blanks(length);
      text[at] = 'x';
      EXPECT_EQ(TrimmedLength(text), at + 1) << "length " << length << ", x at " << at;
    }
  }
}

// LeftAdjusted returns a copy of the same width 6 with the leading spaces moved behind the text. A
// leading tab stops the shift, as "\t ab  " shows.
TEST(FixedTextLeftAdjust, MovesLeadingBlanksToTheEnd) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"  ab  ", "ab    "},   {"ab    ", "ab    "}, {"      ", "      "},
      {"\t ab  ", "\t ab  "}, {" a b  ", "a b   "},
  };
  for (const Case& c : cases) {
    FixedText<6> t;
    Assign(t, c.text);
    EXPECT_EQ(LeftAdjusted(t).View(), c.expected) << "'" << c.text << "'";
    EXPECT_EQ(t.View(), c.text) << "the argument is left unchanged";
  }
}

// The match is byte-exact over the whole text, trailing blanks included. A difference in case
// fails, a match in the last four bytes is found, and an empty pattern is found even in an empty
// text.
TEST(FixedTextContains, SearchesTheWholeCapacityByteForByte) {
  struct Case {
    std::string text;
    std::string pattern;
    bool found;
  };
  const Case cases[] = {
      {"myexit" + Blanks(74), "exit", true},
      {"EXIT" + Blanks(76), "exit", false},
      {"EXIT" + Blanks(76), "Exit", false},
      {"xExit" + Blanks(75), "Exit", true},
      {Blanks(76) + "exit", "exit", true},
      {"abc", "abcd", false},
      {"abc", "", true},
      {"", "", true},
      {"", "a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Contains(c.text, c.pattern), c.found)
        << "'" << c.pattern << "' in '" << c.text << "'";
  }
}

// Joined always fills the destination's whole capacity: 495 'a's plus ten digits keep only
// "01234", a short join is blank-filled to 500, and an empty list leaves 500 blanks.
TEST(FixedTextJoin, CutsAtCapacityAndFillsWithBlanks) {
  FixedText<500> line;
  std::string first(495, 'a');
  std::string second = "0123456789";
  Joined(line, {first, second});
  EXPECT_EQ(line.View(), first + "01234");

  Joined(line, {"abc", "def456789"});
  EXPECT_EQ(line.View(), "abcdef456789" + Blanks(488));

  Joined(line, {});
  EXPECT_EQ(line.View(), Blanks(500));
}

// Operands may be views into the destination itself. Each case compares joining a view of d with
// joining a copy taken beforehand, covering moves to the right, to the left, onto itself and a cut
// at the capacity.
TEST(FixedTextJoin, OperandInsideTheDestinationGivesTheSameAsACopy) {
  struct Case {
    std::size_t offset;  // where the operand taken from the destination starts
    std::size_t length;
    std::string lead;  // an operand from outside, joined before it
  };
  const Case cases[] = {
      {0, 5, ""},      // the line's own trimmed text, copied onto itself
      {0, 5, "xy"},    // moved right, overlapping itself
      {3, 4, ""},      // moved left
      {2, 6, "pqr"},   // moved right past its own start
      {0, 12, "abc"},  // cut at the capacity
  };
  for (const Case& c : cases) {
    FixedText<12> d;
    Assign(d, "ABCDEFGHIJ");
    // The copy is taken before d is written, so joining it gives the reference result.
    std::string copy(d.View().substr(c.offset, c.length));
    FixedText<12> expected;
    Joined(expected, {c.lead, copy, "!"});
    Joined(d, {c.lead, d.View().substr(c.offset, c.length), "!"});
    EXPECT_EQ(d.View(), expected.View()) << "offset " << c.offset << " lead '" << c.lead << "'";
  }

  FixedText<20> line;
  Assign(line, "R ,   2,");
  // The operand is the line's own trimmed text, so it must survive the blanks written after it,
  // giving "R ,   2,  R ->TS,".
  Joined(line, {Trimmed(line.View()), "  R ->TS,"});
  EXPECT_EQ(Trimmed(line.View()), "R ,   2,  R ->TS,");
}

// The count is signed; zero and negative counts give an empty result.
TEST(FixedTextPrefix, EmptyForZeroOrNegativeCounts) {
  EXPECT_EQ(Prefix("abcdef", 3), "abc");
  EXPECT_EQ(Prefix("abcdef", 6), "abcdef");
  EXPECT_EQ(Prefix("abcdef", 0), "");
  EXPECT_EQ(Prefix("abcdef", -3), "");
}

// JoinedWhole has no capacity: it concatenates every operand and keeps blanks inside each one and
// at its end, while an empty operand adds nothing.
TEST(FixedTextJoinWhole, KeepsEveryCharacter) {
  EXPECT_EQ(JoinedWhole({">>Input File  .\\", "abc", ".inp  NOT Exist !"}),
            ">>Input File  .\\abc.inp  NOT Exist !");
  EXPECT_EQ(JoinedWhole({"", ".inp"}), ".inp");
}

}  // namespace
