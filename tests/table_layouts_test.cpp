/*
 * Checks the bytes that BuildTable writes for both table layouts against golden example files or
 * against expected lines joined with CR LF. Each case builds a Job from GeometryRow lists with
 * MakeJob. TableBytes runs BuildTable into a temporary file and reads every byte back, and
 * SplitLines turns the bytes into lines where a test looks at single lines. The cases cover empty
 * and negative Neng, blank labels and labels holding commas, self-links and repeated targets,
 * negative link counts, bar ends that overflow 32 bits, 80-character labels, wide comma header
 * lines, the cut of the header parts, and a full 200 by 200 table.
 */
#include "table_layouts.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "job.h"
#include "support/descriptor_bytes.h"
#include "text/fixed_text.h"
#include "text/line_writer.h"

namespace {

using Layout = TableLayout;

// One Geometry as a test states it; count, when set, replaces the link count that would come from
// links.size().
struct GeometryRow {
  GeometryRow(std::string label_, std::int32_t pos_, double energy_,
              std::vector<std::int32_t> links_, std::optional<std::int32_t> count_ = {})
      : label(std::move(label_)),
        pos(pos_),
        energy(energy_),
        links(std::move(links_)),
        count(count_) {}

  std::string label;  // as the reader leaves it: left-adjusted
  // The bar's ends are written as 2*Pos and 2*Pos+1, so Pos 1 gives the ends 2 and 3 seen in the
  // tables below.
  std::int32_t pos;
  double energy;
  // 1-based indices into the geometries: {1, 2, 2} on the first of two records gives the links
  // A->A, A->B, A->B.
  std::vector<std::int32_t> links;
  std::optional<std::int32_t> count;  // a link count other than the number of links given
};

// A Job as the reader would hand it over: Nrow the sum of the counts, LabWidth the longest label.
Job MakeJob(const std::vector<GeometryRow>& geometries) {
  Job job;
  job.Neng = static_cast<std::int32_t>(geometries.size());
  for (std::size_t i = 0; i < geometries.size(); ++i) {
    const GeometryRow& row = geometries[i];
    // Only the first Neng entries are set; the others keep what a default Job holds.
    Geometry& geometry = job.Geometries[i];
    Assign(geometry.Lab, row.label);
    geometry.Pos = row.pos;
    geometry.Eng = row.energy;
    // A negative count is kept as it is, so it lowers Nrow while its links still stand in Link.
    geometry.Nlink = row.count.value_or(static_cast<std::int32_t>(row.links.size()));
    // All given links are copied whatever Nlink says, so a count below links.size() leaves placed
    // links that Nrow does not count.
    for (std::size_t k = 0; k < row.links.size(); ++k)
      geometry.Link[k] = row.links[k];
    // The counts are summed, negative ones included: links of 5 and a count of -2 give Nrow 3.
    job.Nrow += geometry.Nlink;
    // The width is taken from the trimmed label, so labels "A" and "BB" give 2 and "A" is padded
    // to " A " in the rows.
    job.LabWidth =
        std::max(job.LabWidth, static_cast<std::int32_t>(TrimmedLength(geometry.Lab.View())));
  }
  return job;
}

// Everything BuildTable writes, read back from a temporary file.
std::string TableBytes(const Job& job, Layout layout) {
  std::string path = ::testing::TempDir() + "table_layouts_XXXXXX";
  // mkstemp fills in the XXXXXX in place, which is why the path is a mutable string.
  const int fd = ::mkstemp(path.data());
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value; a
  // bad descriptor then makes the read below come back empty and the comparison fail.
  EXPECT_GE(fd, 0);
  LineChannel file = MakeLineChannel(fd, FaultChannel::OutputFile, path);
  BuildTable(job, layout, file);
  // DescriptorBytes reads with pread from offset 0, so the position BuildTable left behind needs
  // no rewinding.
  std::string bytes = DescriptorBytes(fd);
  ::close(fd);
  ::unlink(path.c_str());
  return bytes;
}

std::string Crlf(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines)
    bytes += line + "\r\n";
  return bytes;
}

// The lines of the bytes, each of which must end with CR LF.
std::vector<std::string_view> SplitLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find("\r\n");
    EXPECT_NE(end, std::string_view::npos) << "a line without CR LF at its end";
    // Without the break the loop would never end on a tail with no CR LF; that tail is dropped
    // after the failure is recorded.
    if (end == std::string_view::npos) break;
    lines.push_back(bytes.substr(0, end));
    // Skips the two bytes of CR LF, so the next find starts at the next line.
    bytes.remove_prefix(end + 2);
  }
  return lines;
}

std::string Commas(std::size_t k) {
  return std::string(k, ',');
}

// A plain line of k commas: one blank, then the commas.
std::string PlainCommas(std::size_t k) {
  // Example: k = 3 gives " ,,,", four characters.
  std::string line(k + 1, ',');
  line[0] = ' ';
  return line;
}

std::string ReadFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  EXPECT_GE(fd, 0) << path;
  std::string bytes = DescriptorBytes(fd);
  ::close(fd);
  return bytes;
}

// The five lines that open a single-column table; they are also the whole table when Neng is zero
// or negative.
const std::vector<std::string> kSingleColumnHeader = {
    " Lab,Pos,Eng,Lab,Pos,Adj", " --,--,--,--,--,--", " --,--,--,--,--,--",
    " --,--,--,--,--,--",       " --,--,--,--,--,--",
};

// first is taken by value so the header constants stay as they are while the rows are appended to
// a copy.
std::vector<std::string> Concatenated(std::vector<std::string> first,
                                      const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The inputs of the worked examples, with their energies as converted.
const std::vector<GeometryRow> kRxn1 = {
    {"R", 1, 0.0, {2}}, {"TS", 2, 62.751, {3}}, {"P", 3, -62.751, {}}};
// Here P sits at Pos 4 and links back to R, and R has two links, so groups can be both with and
// without bars.
const std::vector<GeometryRow> kRxn2 = {
    {"R", 1, 0.0, {2, 3}}, {"TS", 2, 9.0, {3}}, {"P", 4, -6.5, {1}}};

TEST(BuildTable, WritesTheWorkedExamplesByteForByte) {
  struct Case {
    const char* golden;
    const std::vector<GeometryRow>& geometries;
    Layout layout;
  };
  const Case cases[] = {
      {"rxn1-single-column_VRN.dat", kRxn1, Layout::SingleColumn},
      {"rxn1-per-geometry_VRN.dat", kRxn1, Layout::PerGeometry},
      {"rxn2-single-column_VRN.dat", kRxn2, Layout::SingleColumn},
      {"rxn2-per-geometry_VRN.dat", kRxn2, Layout::PerGeometry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    // ZORVANE_FIXTURES must name the fixture folder at build time.
    const std::string golden = ReadFile(std::string(ZORVANE_FIXTURES) + "/examples/" + c.golden);
    // The file's first line is written by the caller before the table.
    ASSERT_EQ(golden.substr(0, 3), " \r\n");
    // Only the bytes after the caller's first line are compared, so the golden file must start
    // with that line.
    EXPECT_EQ(TableBytes(MakeJob(c.geometries), c.layout), golden.substr(3));
  }
}

TEST(BuildTable, WritesOnlyTheHeaderWithoutGeometries) {
  struct Case {
    Layout layout;
    std::int32_t neng;
    std::vector<std::string> expected;
  };
  // Without geometries the two bare header lines hold only the fixed labels, "Lab,Pos" and
  // "Lab,Pos,Adj".
  const std::vector<std::string> perGeometryHead = {"Lab,Pos,Lab,Pos,Adj", "Lab,Pos,Lab,Pos,Adj"};
  // The comma lines hold Neng + 5 commas but never fewer than 3: Neng 0 gives 5, -1 gives 4, and
  // -2 and -9 both give 3.
  const Case cases[] = {
      {Layout::SingleColumn, 0, kSingleColumnHeader},
      {Layout::SingleColumn, -3, kSingleColumnHeader},
      {Layout::PerGeometry, 0,
       Concatenated(perGeometryHead, {" ,,,,,", " ,,,,,", " ,,,,,", " ,,,,,"})},
      {Layout::PerGeometry, -1,
       Concatenated(perGeometryHead, {" ,,,,", " ,,,,", " ,,,,", " ,,,,"})},
      {Layout::PerGeometry, -2, Concatenated(perGeometryHead, {" ,,,", " ,,,", " ,,,", " ,,,"})},
      {Layout::PerGeometry, -9, Concatenated(perGeometryHead, {" ,,,", " ,,,", " ,,,", " ,,,"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Neng " << c.neng);
    Job job = MakeJob({});
    // Neng is set after MakeJob, so Nrow stays 0 and no RowGroup follows the header.
    job.Neng = c.neng;
    EXPECT_EQ(TableBytes(job, c.layout), Crlf(c.expected));
  }
}

// Whole tables for the ways bars, links and labels meet in a RowGroup.
TEST(BuildTable, WritesWholeTables) {
  struct Case {
    const char* name;
    Layout layout;
    std::vector<GeometryRow> geometries;
    std::vector<std::string> expected;
  };
  const std::vector<GeometryRow> noLinks = {{"A", 1, 1.0, {}}, {"BB", 2, -2.0, {}}};
  // With every label blank LabWidth is 0, so a row starts with a lone blank and the link reads
  // "->".
  const std::vector<GeometryRow> allBlank = {{"", 1, 1.5, {2}}, {"", 2, -2.25, {}}};
  // LabWidth is 2 here, so the blank label is padded to two blanks, giving "   ," in the single
  // column.
  const std::vector<GeometryRow> oneBlank = {{"", 1, 1.5, {2}}, {"AB", 2, -2.25, {}}};
  // A self-link, a target listed twice, and more links than bars.
  const std::vector<GeometryRow> repeated = {{"A", 1, 0.0, {1, 2, 2}}, {"B", 3, 4.5, {}}};
  // The negative count lowers Nrow to 3 while 5 links are placed: groups 3 to 5 are barless.
  const std::vector<GeometryRow> negative = {{"A", 1, 0.0, {1, 2, 1, 2, 1}},
                                             {"B", 2, 1.0, {1, 2}, -2}};
  // A negative count adds no link, whatever its targets hold.
  const std::vector<GeometryRow> negativeFewer = {
      {"A", 1, 0.0, {2}}, {"B", 2, 1.0, {3}, -1}, {"C", 3, 2.0, {}}};
  // A RowGroup that holds a link ends with this full gap line; one without a link ends with "
  // --,--,--,,,," instead.
  const std::string gap = " --,--,--,--,--,--";
  // In every group with a link, line a runs from the source's right end with the source energy,
  // and line b reaches the target's left end with the target energy.
  const Case cases[] = {
      {"no links, single column", Layout::SingleColumn, noLinks,
       Concatenated(
           kSingleColumnHeader,
           {" A ,   2,      1.00000000,,,,", " A ,   3,      1.00000000,,,,", " --,--,--,,,,",
            " BB,   4,     -2.00000000,,,,", " BB,   5,     -2.00000000,,,,", " --,--,--,,,,"})},
      {"no links, per Geometry",
       Layout::PerGeometry,
       noLinks,
       {"Lab,Pos,A,BB,Lab,Pos,Adj", "Lab,Pos,1.000,-2.000,Lab,Pos,Adj", " ,,,,,,,", " ,,,,,,,",
        " ,,,,,,,", " ,,,,,,,", " A ,   2,      1.00000000,,,,,", " A ,   3,      1.00000000,,,,,",
        " ,,,,,,,", " BB,   4,,     -2.00000000,,,,", " BB,   5,,     -2.00000000,,,,",
        " ,,,,,,,"}},
      {"every label blank, single column", Layout::SingleColumn, allBlank,
       Concatenated(kSingleColumnHeader, {" ,   2,      1.50000000,  ->,   3,      1.50000000",
                                          " ,   3,      1.50000000,  ->,   4,     -2.25000000", gap,
                                          " ,   4,     -2.25000000,,,,",
                                          " ,   5,     -2.25000000,,,,", " --,--,--,,,,"})},
      {"every label blank, per Geometry",
       Layout::PerGeometry,
       allBlank,
       {"Lab,Pos,,,Lab,Pos,Adj", "Lab,Pos,1.500,-2.250,Lab,Pos,Adj", " ,,,,,,,", " ,,,,,,,",
        " ,,,,,,,", " ,,,,,,,", " ,   2,      1.50000000,,->,   3,      1.50000000",
        " ,   3,      1.50000000,,->,   4,     -2.25000000", " ,,,,,,,",
        " ,   4,,     -2.25000000,,,,", " ,   5,,     -2.25000000,,,,", " ,,,,,,,"}},
      {"a blank label among others, single column", Layout::SingleColumn, oneBlank,
       Concatenated(
           kSingleColumnHeader,
           {"   ,   2,      1.50000000,    ->AB,   3,      1.50000000",
            "   ,   3,      1.50000000,    ->AB,   4,     -2.25000000", gap,
            " AB,   4,     -2.25000000,,,,", " AB,   5,     -2.25000000,,,,", " --,--,--,,,,"})},
      {"a blank label among others, per Geometry: only line a is left-adjusted",
       Layout::PerGeometry,
       oneBlank,
       {"Lab,Pos,,AB,Lab,Pos,Adj", "Lab,Pos,1.500,-2.250,Lab,Pos,Adj", " ,,,,,,,", " ,,,,,,,",
        " ,,,,,,,", " ,,,,,,,", " ,   2,      1.50000000,,  ->AB,   3,      1.50000000",
        "   ,   3,      1.50000000,,  ->AB,   4,     -2.25000000", " ,,,,,,,",
        " AB,   4,,     -2.25000000,,,,", " AB,   5,,     -2.25000000,,,,", " ,,,,,,,"}},
      {"a label holding a comma goes in unquoted",
       Layout::PerGeometry,
       {{"A,B", 1, 0.0, {2}}, {"C", 2, 1.0, {}}},
       {"Lab,Pos,A,B,C,Lab,Pos,Adj", "Lab,Pos,0.000,1.000,Lab,Pos,Adj", " ,,,,,,,", " ,,,,,,,",
        " ,,,,,,,", " ,,,,,,,", " A,B,   2,      0.00000000,,A,B->C  ,   3,      0.00000000",
        " A,B,   3,      0.00000000,,A,B->C  ,   4,      1.00000000", " ,,,,,,,",
        " C  ,   4,,      1.00000000,,,,", " C  ,   5,,      1.00000000,,,,", " ,,,,,,,"}},
      {"self-link and repeated target, single column", Layout::SingleColumn, repeated,
       Concatenated(kSingleColumnHeader,
                    {" A,   2,      0.00000000,  A->A,   3,      0.00000000",
                     " A,   3,      0.00000000,  A->A,   2,      0.00000000", gap,
                     " B,   6,      4.50000000,  A->B,   3,      0.00000000",
                     " B,   7,      4.50000000,  A->B,   6,      4.50000000", gap,
                     " --,--,--,  A->B,   3,      0.00000000",
                     " --,--,--,  A->B,   6,      4.50000000", gap})},
      {"self-link and repeated target, per Geometry",
       Layout::PerGeometry,
       repeated,
       {"Lab,Pos,A,B,Lab,Pos,Adj", "Lab,Pos,0.000,4.500,Lab,Pos,Adj", " ,,,,,,,", " ,,,,,,,",
        " ,,,,,,,", " ,,,,,,,", " A,   2,      0.00000000,,A->A,   3,      0.00000000",
        " A,   3,      0.00000000,,A->A,   2,      0.00000000", " ,,,,,,,",
        " B,   6,,      4.50000000,A->B,   3,      0.00000000",
        " B,   7,,      4.50000000,A->B,   6,      4.50000000", " ,,,,,,,",
        " ,,,,A->B,   3,      0.00000000", " ,,,,A->B,   6,      4.50000000", " ,,,,,,,"}},
      {"negative count, more links than Nrow, single column", Layout::SingleColumn, negative,
       Concatenated(
           kSingleColumnHeader,
           {" A,   2,      0.00000000,  A->A,   3,      0.00000000",
            " A,   3,      0.00000000,  A->A,   2,      0.00000000", gap,
            " B,   4,      1.00000000,  A->B,   3,      0.00000000",
            " B,   5,      1.00000000,  A->B,   4,      1.00000000", gap,
            " --,--,--,  A->A,   3,      0.00000000", " --,--,--,  A->A,   2,      0.00000000", gap,
            " --,--,--,  A->B,   3,      0.00000000", " --,--,--,  A->B,   4,      1.00000000", gap,
            " --,--,--,  A->A,   3,      0.00000000", " --,--,--,  A->A,   2,      0.00000000",
            gap})},
      {"negative count, more links than Nrow, per Geometry",
       Layout::PerGeometry,
       negative,
       {"Lab,Pos,A,B,Lab,Pos,Adj",
        "Lab,Pos,0.000,1.000,Lab,Pos,Adj",
        " ,,,,,,,",
        " ,,,,,,,",
        " ,,,,,,,",
        " ,,,,,,,",
        " A,   2,      0.00000000,,A->A,   3,      0.00000000",
        " A,   3,      0.00000000,,A->A,   2,      0.00000000",
        " ,,,,,,,",
        " B,   4,,      1.00000000,A->B,   3,      0.00000000",
        " B,   5,,      1.00000000,A->B,   4,      1.00000000",
        " ,,,,,,,",
        " ,,,,A->A,   3,      0.00000000",
        " ,,,,A->A,   2,      0.00000000",
        " ,,,,,,,",
        " ,,,,A->B,   3,      0.00000000",
        " ,,,,A->B,   4,      1.00000000",
        " ,,,,,,,",
        " ,,,,A->A,   3,      0.00000000",
        " ,,,,A->A,   2,      0.00000000",
        " ,,,,,,,"}},
      {"negative count, fewer links than bars", Layout::SingleColumn, negativeFewer,
       Concatenated(
           kSingleColumnHeader,
           {" A,   2,      0.00000000,  A->B,   3,      0.00000000",
            " A,   3,      0.00000000,  A->B,   4,      1.00000000", gap,
            " B,   4,      1.00000000,,,,", " B,   5,      1.00000000,,,,", " --,--,--,,,,",
            " C,   6,      2.00000000,,,,", " C,   7,      2.00000000,,,,", " --,--,--,,,,"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is compared as a whole, header and all RowGroups, so any shifted comma shows.
    EXPECT_EQ(TableBytes(MakeJob(c.geometries), c.layout), Crlf(c.expected));
  }
}

TEST(BuildTable, WrapsBarEndsAsThirtyTwoBitValues) {
  struct Case {
    std::int32_t pos;
    std::string leftEnd;   // 2*Pos
    std::string rightEnd;  // 2*Pos+1
  };
  // Ends are four characters wide: 4999 gives 9998 and 9999, 5000 gives 10000, which does not fit
  // and becomes ****, and -500 gives -1000 (****) and -999. The int32 extremes wrap: 2*max is -2,
  // and 2*min is 0.
  const Case cases[] = {
      {4999, "9998", "9999"},
      {5000, "****", "****"},
      {-500, "****", "-999"},
      {std::numeric_limits<std::int32_t>::max(), "  -2", "  -1"},
      {std::numeric_limits<std::int32_t>::min(), "   0", "   1"},
  };
  const std::string energy = "      1.00000000";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Pos " << c.pos);
    // A self-link: the link runs from the bar's right end back to its left end.
    const Job job = MakeJob({{"A", c.pos, 1.0, {1}}});
    const std::string single = TableBytes(job, Layout::SingleColumn);
    const std::vector<std::string_view> singleLines = SplitLines(single);
    // Five header lines and one RowGroup of three.
    ASSERT_EQ(singleLines.size(), 8u);
    EXPECT_EQ(singleLines[5],
              " A," + c.leftEnd + "," + energy + ",  A->A," + c.rightEnd + "," + energy);
    EXPECT_EQ(singleLines[6],
              " A," + c.rightEnd + "," + energy + ",  A->A," + c.leftEnd + "," + energy);

    const std::string perGeometry = TableBytes(job, Layout::PerGeometry);
    const std::vector<std::string_view> perGeometryLines = SplitLines(perGeometry);
    // Two bare header lines, four comma lines and one RowGroup.
    ASSERT_EQ(perGeometryLines.size(), 9u);
    EXPECT_EQ(perGeometryLines[6],
              " A," + c.leftEnd + "," + energy + ",A->A," + c.rightEnd + "," + energy);
    EXPECT_EQ(perGeometryLines[7],
              " A," + c.rightEnd + "," + energy + ",A->A," + c.leftEnd + "," + energy);
  }
}

std::string LongLabel(int i) {
  char digits[8];
  // "%04d" with i up to 9999 gives four digits, so the label has 76 + 4 = 80 characters.
  std::snprintf(digits, sizeof digits, "%04d", i);
  return std::string(76, 'x') + digits;
}

TEST(BuildTable, WritesLinesOfEightyCharacterLabelsWhole) {
  const std::string energy = "      0.00000000";
  {
    SCOPED_TRACE("single column");
    const Job job = MakeJob({{LongLabel(1), 1, 0.0, {2}}, {LongLabel(2), 2, 0.0, {}}});
    const std::string bytes = TableBytes(job, Layout::SingleColumn);
    const std::vector<std::string_view> lines = SplitLines(bytes);
    // Five header lines and two RowGroups of three.
    ASSERT_EQ(lines.size(), 11u);
    const std::string expected = " " + LongLabel(1) + ",   2," + energy + ",  " + LongLabel(1) +
                                 "->" + LongLabel(2) + ",   3," + energy;
    // 1 + 80 + 6 + 16 + 3 + 162 + 6 + 16 = 290: the line is written whole, with no split.
    EXPECT_EQ(lines[5].size(), 290u);
    EXPECT_EQ(lines[5], expected);
  }
  {
    SCOPED_TRACE("per Geometry, 100 records");
    std::vector<GeometryRow> geometries;
    for (int i = 1; i <= 100; ++i)
      geometries.push_back({LongLabel(i), i, 0.0, {}});
    geometries[0].links = {2};
    const std::string bytes = TableBytes(MakeJob(geometries), Layout::PerGeometry);
    const std::vector<std::string_view> lines = SplitLines(bytes);
    // 2 bare header lines, 4 comma lines of 105 split in two, 3 lines per group.
    ASSERT_EQ(lines.size(), 10u + 300u);
    const std::string expected = " " + LongLabel(1) + ",   2," + energy + Commas(100) +
                                 LongLabel(1) + "->" + LongLabel(2) + ",   3," + energy;
    // 1 + 80 + 6 + 16 + 100 + 162 + 6 + 16 = 387 characters, still on one line.
    EXPECT_EQ(lines[10].size(), 387u);
    EXPECT_EQ(lines[10], expected);
  }
}

TEST(BuildTable, SplitsOnlyTheCommaHeaderLinesOfWideTables) {
  struct Case {
    std::int32_t neng;
    std::vector<std::size_t> pieces;  // commas on each line a header comma line becomes
  };
  // A header comma line holds at most 79 commas: Neng 74 gives 79 on one line, and 75 gives 80,
  // which splits into 79 and 1.
  const Case cases[] = {
      {74, {79}},
      {75, {79, 1}},
      {100, {79, 26}},
      {200, {79, 79, 47}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Neng " << c.neng);
    std::vector<GeometryRow> geometries(static_cast<std::size_t>(c.neng), {"X", 1, 0.0, {}});
    const std::string bytes = TableBytes(MakeJob(geometries), Layout::PerGeometry);
    const std::vector<std::string_view> lines = SplitLines(bytes);
    // Two bare header lines, then each of the four comma lines as its pieces.
    const std::size_t header = 2 + 4 * c.pieces.size();
    ASSERT_EQ(lines.size(), header + 3 * static_cast<std::size_t>(c.neng));
    std::size_t at = 2;
    for (int k = 0; k < 4; ++k) {
      for (std::size_t piece : c.pieces)
        EXPECT_EQ(lines[at++], PlainCommas(piece));
    }
    // The separator also holds Neng + 5 commas, but it is never split, however wide.
    const std::size_t separator = static_cast<std::size_t>(c.neng) + 5;
    EXPECT_EQ(lines[header + 2], PlainCommas(separator));
    EXPECT_EQ(lines.back(), PlainCommas(separator));
  }
}

std::string Label5(int i) {
  char text[8];
  // "G%04d" writes five characters, so every label adds six to a header part, its comma included.
  std::snprintf(text, sizeof text, "G%04d", i);
  return text;
}

TEST(BuildTable, CutsThePerGeometryHeaderPartsAtFiveHundredCharacters) {
  const std::string tail = "Lab,Pos,Adj";
  // 83 labels with their commas take 498 characters, so the 500-character part ends two characters
  // into the 84th label.
  std::string first83;
  for (int i = 1; i <= 83; ++i)
    first83 += Label5(i) + ",";

  std::vector<GeometryRow> geometries;
  for (int i = 1; i <= 100; ++i)
    geometries.push_back({Label5(i), i, 1.5, {}});
  {
    SCOPED_TRACE("labels G0001 to G0100");
    const std::string bytes = TableBytes(MakeJob(geometries), Layout::PerGeometry);
    const std::vector<std::string_view> lines = SplitLines(bytes);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Lab,Pos," + first83 + "G0" + tail);
    // 8 for "Lab,Pos," + 500 for the cut part + 11 for the tail = 519.
    EXPECT_EQ(lines[0].size(), 519u);
    EXPECT_THAT(std::string(lines[0]), testing::EndsWith(",G0083,G0Lab,Pos,Adj"));
    std::string energies;
    for (int i = 1; i <= 83; ++i)
      energies += "1.500,";
    // The energies line is cut the same way: 83 times "1.500," is 498 characters, then "1.".
    EXPECT_EQ(lines[1], "Lab,Pos," + energies + "1." + tail);
  }
  {
    // The part is trimmed before every join, so the blank left at the cut is taken by the
    // next label's first character.
    SCOPED_TRACE("a cut right after a blank inside a label");
    geometries[83].label = "G 084";
    const std::string bytes = TableBytes(MakeJob(geometries), Layout::PerGeometry);
    const std::vector<std::string_view> lines = SplitLines(bytes);
    ASSERT_GE(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Lab,Pos," + first83 + "GG" + tail);
  }
}

TEST(BuildTable, HoldsEveryRowGroupOfAFullTable) {
  // 200 records of 200 links each: 40000 RowGroups, 200 with a bar.
  std::vector<GeometryRow> geometries;
  for (int i = 1; i <= 200; ++i) {
    char label[8];
    std::snprintf(label, sizeof label, "G%03d", i);
    GeometryRow row{label, i, 0.5 * i, {}};
    for (int k = 0; k < 200; ++k)
      row.links.push_back((i + k) % 200 + 1);
    geometries.push_back(row);
  }
  const Job job = MakeJob(geometries);
  ASSERT_EQ(job.Nrow, 40000);

  {
    SCOPED_TRACE("single column");
    const std::string bytes = TableBytes(job, Layout::SingleColumn);
    const std::vector<std::string_view> lines = SplitLines(bytes);
    ASSERT_EQ(lines.size(), 5u + 3u * 40000u);
    // group is 1-based and k chooses line a, b or the gap line within it.
    auto line = [&](std::size_t group, std::size_t k) { return lines[5 + 3 * (group - 1) + k]; };
    EXPECT_EQ(line(1, 0), " G001,   2,      0.50000000,  G001->G002,   3,      0.50000000");
    EXPECT_EQ(line(1, 1), " G001,   3,      0.50000000,  G001->G002,   4,      1.00000000");
    // Group g pairs the g-th bar with the g-th link of the whole Job: link 200 is G001's last, k =
    // 199, and (1 + 199) % 200 + 1 = 1, so G001->G001.
    EXPECT_EQ(line(200, 0), " G200, 400,    100.00000000,  G001->G001,   3,      0.50000000");
    EXPECT_EQ(line(200, 1), " G200, 401,    100.00000000,  G001->G001,   2,      0.50000000");
    // Group 201 has no bar left and shows G002's first link: (2 + 0) % 200 + 1 = 3, from end 5 at
    // energy 1.0 to end 6 at energy 1.5.
    EXPECT_EQ(line(201, 0), " --,--,--,  G002->G003,   5,      1.00000000");
    EXPECT_EQ(line(201, 1), " --,--,--,  G002->G003,   6,      1.50000000");
    // G200's last link: (200 + 199) % 200 + 1 = 200, a self-link from end 401 back to end 400.
    EXPECT_EQ(line(40000, 0), " --,--,--,  G200->G200, 401,    100.00000000");
    EXPECT_EQ(line(40000, 1), " --,--,--,  G200->G200, 400,    100.00000000");
    EXPECT_EQ(line(40000, 2), " --,--,--,--,--,--");
  }
  {
    SCOPED_TRACE("per Geometry");
    const std::string bytes = TableBytes(job, Layout::PerGeometry);
    const std::vector<std::string_view> lines = SplitLines(bytes);
    // 205 commas split into lines of 79, 79 and 47.
    ASSERT_EQ(lines.size(), 2u + 12u + 3u * 40000u);
    auto line = [&](std::size_t group, std::size_t k) { return lines[14 + 3 * (group - 1) + k]; };
    EXPECT_EQ(line(1, 0),
              " G001,   2,      0.50000000" + Commas(200) + "G001->G002,   3,      0.50000000");
    EXPECT_EQ(line(200, 1),
              " G200, 401" + Commas(200) + "    100.00000000,G001->G001,   2,      0.50000000");
    // A barless group leaves Lab, Pos and all 200 geometry columns empty, hence 202 commas before
    // the link.
    EXPECT_EQ(line(201, 0), " " + Commas(202) + "G002->G003,   5,      1.00000000");
    EXPECT_EQ(line(40000, 1), " " + Commas(202) + "G200->G200, 400,    100.00000000");
    EXPECT_EQ(line(40000, 2), PlainCommas(205));
  }
}

}  // namespace
