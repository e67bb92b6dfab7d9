// The tables at their capacities, end to end: 200 records of 200 links each, and link counts
// at the negative end that leave more links than Nrow.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "program_runner.h"

namespace {

// The file's lines without their CR LF; every line must have one.
std::vector<std::string> Lines(const std::string& file) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = file.find("\r\n"); end != std::string::npos;
       end = file.find("\r\n", start)) {
    lines.push_back(file.substr(start, end - start));
    start = end + 2;
  }
  EXPECT_EQ(start, file.size()) << "the file ends inside a line";
  return lines;
}

// The label of record i: G001 to G200.
std::string FullLabel(int i) {
  char label[8];
  std::snprintf(label, sizeof label, "G%03d", i);
  return label;
}

// Record i: label FullLabel(i), Pos i, energy i, and links to all 200 positions starting at its
// own.
std::string FullJob(int layoutFlag) {
  std::string job = "Full\n200 " + std::to_string(layoutFlag) + "\n0 1\n";
  for (int i = 1; i <= 200; ++i) {
    const std::string number = std::to_string(i);
    job.append(number).append(" ").append(FullLabel(i)).append(" ");
    job.append(number).append(" ").append(number).append(" 200");
    for (int k = 0; k < 200; ++k)
      job.append(" ").append(std::to_string((i - 1 + k) % 200 + 1));
    job += "\n";
  }
  return job;
}

struct FullRun {
  ProgramRun run;
  std::vector<std::string> lines;
};

FullRun RunFullJob(int layoutFlag) {
  TempFolder folder;
  folder.Write("full.inp", FullJob(layoutFlag));
  FullRun full{RunProgramIn(folder, "full\ny\n\n"), {}};
  full.lines = Lines(folder.Read("Full_VRN.dat"));
  return full;
}

// The three lines of RowGroup g, the first group starting at line index `first`.
std::vector<std::string> Group(const std::vector<std::string>& lines, std::size_t first, int g) {
  const std::size_t at = first + 3 * static_cast<std::size_t>(g - 1);
  if (at + 3 > lines.size()) return {};
  return {lines[at], lines[at + 1], lines[at + 2]};
}

const std::string kFullSummary = " >>>>Neng =          200\r\n >>>>Nrow =        40000\r\n";

TEST(Capacity, FullTableInTheSingleColumnLayout) {
  const FullRun full = RunFullJob(1);
  ASSERT_EQ(full.run.exitStatus, 0) << full.run.err;
  EXPECT_NE(full.run.out.find(kFullSummary), std::string::npos);
  // The first line, five header lines and 40,000 groups of three.
  ASSERT_EQ(full.lines.size(), 6u + 3u * 40000u);
  const std::string gap = " --,--,--,--,--,--";
  const std::size_t first = 6;
  EXPECT_EQ(Group(full.lines, first, 1),
            (std::vector<std::string>{
                " G001,   2,      1.00000000,  G001->G001,   3,      1.00000000",
                " G001,   3,      1.00000000,  G001->G001,   2,      1.00000000", gap}));
  // The last bar stands beside the first record's last link.
  EXPECT_EQ(Group(full.lines, first, 200),
            (std::vector<std::string>{
                " G200, 400,    200.00000000,  G001->G200,   3,      1.00000000",
                " G200, 401,    200.00000000,  G001->G200, 400,    200.00000000", gap}));
  EXPECT_EQ(Group(full.lines, first, 201),
            (std::vector<std::string>{" --,--,--,  G002->G002,   5,      2.00000000",
                                      " --,--,--,  G002->G002,   4,      2.00000000", gap}));
  EXPECT_EQ(Group(full.lines, first, 40000),
            (std::vector<std::string>{" --,--,--,  G200->G199, 401,    200.00000000",
                                      " --,--,--,  G200->G199, 398,    199.00000000", gap}));
}

TEST(Capacity, FullTableInThePerGeometryLayout) {
  const FullRun full = RunFullJob(2);
  ASSERT_EQ(full.run.exitStatus, 0) << full.run.err;
  EXPECT_NE(full.run.out.find(kFullSummary), std::string::npos);
  // The first line, two header lines, four comma lines of 205 commas in pieces of 79, 79 and
  // 47, and 40,000 groups of two lines and a separator.
  ASSERT_EQ(full.lines.size(), 3u + 12u + 3u * 40000u);

  // Each header part stops at 500 characters: a hundred labels, and energies up to a cut 73.
  std::string names, energies;
  for (int i = 1; i <= 100; ++i)
    names.append(FullLabel(i)).append(",");
  for (int i = 1; i <= 72; ++i)
    energies += std::to_string(i) + ".000,";
  energies += "73.00";
  EXPECT_EQ(full.lines[1], "Lab,Pos," + names + "Lab,Pos,Adj");
  EXPECT_EQ(full.lines[2], "Lab,Pos," + energies + "Lab,Pos,Adj");
  EXPECT_EQ(full.lines[2].size(), 519u);
  const std::string commas79(79, ','), commas47(47, ',');
  for (std::size_t k = 3; k < 15; k += 3) {
    EXPECT_EQ(full.lines[k], " " + commas79);
    EXPECT_EQ(full.lines[k + 1], " " + commas79);
    EXPECT_EQ(full.lines[k + 2], " " + commas47);
  }

  const std::string commas200(200, ','), commas202(202, ','), commas205(205, ',');
  const std::string barless = " " + commas202;
  const std::string separator = " " + commas205;
  const std::size_t first = 15;
  EXPECT_EQ(Group(full.lines, first, 1),
            (std::vector<std::string>{
                " G001,   2,      1.00000000" + commas200 + "G001->G001,   3,      1.00000000",
                " G001,   3,      1.00000000" + commas200 + "G001->G001,   2,      1.00000000",
                separator}));
  EXPECT_EQ(Group(full.lines, first, 200),
            (std::vector<std::string>{
                " G200, 400" + commas200 + "    200.00000000,G001->G200,   3,      1.00000000",
                " G200, 401" + commas200 + "    200.00000000,G001->G200, 400,    200.00000000",
                separator}));
  EXPECT_EQ(Group(full.lines, first, 201),
            (std::vector<std::string>{barless + "G002->G002,   5,      2.00000000",
                                      barless + "G002->G002,   4,      2.00000000", separator}));
  EXPECT_EQ(Group(full.lines, first, 40000),
            (std::vector<std::string>{barless + "G200->G199, 401,    200.00000000",
                                      barless + "G200->G199, 398,    199.00000000", separator}));
}

// Counts 3 and -2 give Nrow 1, yet three links are placed: the third goes to a group past
// Neng, with no bar, and every link reaches the file.
TEST(Capacity, NegativeCountsStillPlaceEveryLink) {
  struct Case {
    const char* name;
    int layoutFlag;
    std::string table;
  };
  const Case cases[] = {
      {"single column", 1,
       CrLf({" ", " Lab,Pos,Eng,Lab,Pos,Adj", " --,--,--,--,--,--", " --,--,--,--,--,--",
             " --,--,--,--,--,--", " --,--,--,--,--,--",
             " A,   2,      0.00000000,  A->A,   3,      0.00000000",
             " A,   3,      0.00000000,  A->A,   2,      0.00000000", " --,--,--,--,--,--",
             " B,   4,      5.00000000,  A->B,   3,      0.00000000",
             " B,   5,      5.00000000,  A->B,   4,      5.00000000", " --,--,--,--,--,--",
             " --,--,--,  A->B,   3,      0.00000000", " --,--,--,  A->B,   4,      5.00000000",
             " --,--,--,--,--,--"})},
      {"per geometry", 2,
       CrLf({" ", "Lab,Pos,A,B,Lab,Pos,Adj", "Lab,Pos,0.000,5.000,Lab,Pos,Adj", " ,,,,,,,",
             " ,,,,,,,", " ,,,,,,,", " ,,,,,,,",
             " A,   2,      0.00000000,,A->A,   3,      0.00000000",
             " A,   3,      0.00000000,,A->A,   2,      0.00000000", " ,,,,,,,",
             " B,   4,,      5.00000000,A->B,   3,      0.00000000",
             " B,   5,,      5.00000000,A->B,   4,      5.00000000", " ,,,,,,,",
             " ,,,,A->B,   3,      0.00000000", " ,,,,A->B,   4,      5.00000000", " ,,,,,,,"})},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    folder.Write("job.inp",
                 "Neg\n2 " + std::to_string(c.layoutFlag) + "\n0 1\n1 A 1 0 3 1 2 2\n2 B 2 5 -2\n");
    ProgramRun run = RunProgramIn(folder, "job\ny\n\n");
    EXPECT_EQ(run.exitStatus, 0) << c.name << ": " << run.err;
    EXPECT_NE(run.out.find(" >>>>Nrow =            1\r\n"), std::string::npos) << c.name;
    EXPECT_EQ(folder.Read("Neg_VRN.dat"), c.table) << c.name;
  }
}

// The counts at both ends of the accepted range: 200 links on one record, -200 on the other,
// so Nrow is 0 and 198 of the 200 groups carry a link but no bar.
TEST(Capacity, CountsOf200AndMinus200) {
  TempFolder folder;
  folder.Write("job.inp", "Ends\n2 1\n0 1\n1 A 1 0 200 200*2\n2 B 2 5 -200\n");
  ProgramRun run = RunProgramIn(folder, "job\ny\n\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.out.find(" >>>>Nrow =            0\r\n"), std::string::npos);
  const std::vector<std::string> lines = Lines(folder.Read("Ends_VRN.dat"));
  ASSERT_EQ(lines.size(), 6u + 3u * 200u);
  const std::string gap = " --,--,--,--,--,--";
  EXPECT_EQ(Group(lines, 6, 2), (std::vector<std::string>{
                                    " B,   4,      5.00000000,  A->B,   3,      0.00000000",
                                    " B,   5,      5.00000000,  A->B,   4,      5.00000000", gap}));
  EXPECT_EQ(Group(lines, 6, 200),
            (std::vector<std::string>{" --,--,--,  A->B,   3,      0.00000000",
                                      " --,--,--,  A->B,   4,      5.00000000", gap}));
}

}  // namespace
