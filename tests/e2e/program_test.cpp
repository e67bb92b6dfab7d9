// The built program end to end: console dialogue, input file, table file, endings, faults.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "program_runner.h"

namespace {

// Ends with a slash so that a fixture's name can be appended directly.
const std::string kExamples = ZORVANE_FIXTURES "/examples/";

// ReadFile yields an empty text for a file it cannot read, so a missing fixture shows up as an
// unequal expectation rather than as an error here.
std::string Example(const std::string& name) {
  return ReadFile(kExamples + name);
}

// The lines the program prints on starting, ending with the first prompt for an input file name.
std::string Banner() {
  return CrLf({" >>>>>>>>>>>>>>>>Program Zorvane Running<<<<<<<<<<<<<<<<",
               " >>>>>>>>>>>>>>>>Reaction Energy Profile<<<<<<<<<<<<<<<<",
               " >>>>>>>>>>>>>>>>  2015-07-15 10:36:02  <<<<<<<<<<<<<<<<", " ",
               " >>Type Input File Name (*.inp/Exit):"});
}

// The lines shown once an input file is read, ending with the run question. Each count is
// right-aligned in 12 columns: 3 becomes eleven blanks then "3", which gives " >>>>Neng =
// 3".
std::string Summary(int neng, int nrow, const std::string& input, const std::string& output) {
  auto count = [](int n) {
    std::string digits = std::to_string(n);
    return std::string(12 - digits.size(), ' ') + digits;
  };
  return CrLf({" ", " >>Reading Input File...", " ", " >>>>Neng = " + count(neng),
               " >>>>Nrow = " + count(nrow), " ", " >>Input  File Readin.",
               " >>Input  File is       .\\" + input, " >>Output File Will Be  .\\" + output, " ",
               " >>Run File Now ? Y/N"});
}

// What standard output ends with after the table is written. The last line is the pause that takes
// one more console line.
const std::string kClosing =
    CrLf({" >>Zorvane Achieved.", " ", " >>Normal Termination of Program Zorvane.", " ",
          " >>Any Key to Exit..."});
// Goes to standard error on the endings where no table is run, never on standard output.
const std::string kExitMessage = CrLf({">>Normal Exit of Program Zorvane."});

// The same job as the rxn1-single-column fixture, so a run of it must write that fixture's table.
// Its link counts 1, 1 and 0 give the Nrow of 2 that the summaries below expect.
const std::string kRxn1 =
    "Rxn1\n3 1\n-100.0 627.51\n1 R 1 -100.0 1 2\n2 TS 2 -99.9 1 3\n3 P 3 -100.1 0\n";

// The console answers each example with its name, then y, then an empty line for the closing
// pause. Rxn1 inputs expect Nrow 2 and Rxn2 inputs Nrow 4. Standard output is compared whole, and
// standard error must stay empty when a table is written.
TEST(WorkedExamples, WriteTheirTablesByteForByte) {
  const char* examples[] = {"rxn1-single-column", "rxn1-per-geometry", "rxn2-single-column",
                            "rxn2-per-geometry"};
  for (const std::string name : examples) {
    TempFolder folder;
    folder.Write(name + ".inp", Example(name + ".inp"));
    ProgramRun run = RunProgramIn(folder, name + "\ny\n\n");
    // The job name, and so the table's name, follows the first four letters of the example.
    std::string job = name.substr(0, 4) == "rxn1" ? "Rxn1" : "Rxn2";
    int nrow = job == "Rxn1" ? 2 : 4;
    EXPECT_EQ(run.exitStatus, 0) << name;
    EXPECT_EQ(run.out, Banner() + Summary(3, nrow, name + ".inp", job + "_VRN.dat") + kClosing)
        << name;
    EXPECT_EQ(run.err, "") << name;
    EXPECT_EQ(folder.Read(job + "_VRN.dat"), Example(name + "_VRN.dat")) << name;
  }
}

// Each ending the program decides: what the console shows last, and the exit status 0.
TEST(Endings, EveryDecidedEndingExitsWithZero) {
  // One ending: the input file, the typed lines, and what each output must then hold.
  struct Case {
    const char* name;
    std::string inputFile;
    std::string console;
    std::string outTail;  // the end of standard output
    std::string err;
    // Only the table's existence is checked here, not its content.
    bool tableWritten;
  };
  // The word exit anywhere in a typed name ends the run, whatever its case, as "myExitfile" and
  // "run_exit" show. Only an answer beginning with N stops at the run question: "-n" goes on and
  // writes the table. After a read error standard error stays empty, and the one empty console
  // line answers the pause.
  const Case cases[] = {
      {"exit at the first prompt", kRxn1, "exit\n", Banner(), kExitMessage, false},
      {"Exit inside a name", kRxn1, "myExitfile\n", Banner(), kExitMessage, false},
      {"exit at the revise prompt", kRxn1, "nosuch\nrun_exit\n",
       CrLf({" >>Input File  .\\nosuch.inp  NOT Exist !",
             " >>Revise Input File Name (*.inp/Exit):"}),
       kExitMessage, false},
      {"N at the run question", kRxn1, "job\nN\n", " >>Run File Now ? Y/N\r\n", kExitMessage,
       false},
      {"No after blanks", kRxn1, "job\n   No\n", " >>Run File Now ? Y/N\r\n", kExitMessage, false},
      {"quoted n, then more values", kRxn1, "job\n'no', y\n", " >>Run File Now ? Y/N\r\n",
       kExitMessage, false},
      {"job-setting error", "Rxn1\nthree 1\n0 1\n", "job\n\n",
       CrLf({" >>Reading Input File...", " >>>>ERROR !!! Read Job Setting Error !",
             " >>>>Any Key to Exit..."}),
       "", false},
      {"Geometry error at record 2", "Rxn1\n3 1\n0 1\n1 R 1 0 0\n2 TS 2 word 0\n", "job\n\n",
       CrLf({" >>Reading Input File...",
             " >>>>ERROR !!! Read Geometry Error ! Geometry" + std::string(11, ' ') + "2",
             " >>Any Key to Exit..."}),
       "", false},
      {"closing after the table", kRxn1, "job\nyes please\n\n", kClosing, "", true},
      {"answers other than N go on", kRxn1, "job\n-n\nignored\n", kClosing, "", true},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    folder.Write("job.inp", c.inputFile);
    ProgramRun run = RunProgramIn(folder, c.console);
    EXPECT_EQ(run.exitStatus, 0) << c.name;
    // Guards the substr below, which would throw if the output were shorter than the tail. The
    // ASSERT ends the whole test on failure.
    ASSERT_GE(run.out.size(), c.outTail.size()) << c.name;
    EXPECT_EQ(run.out.substr(run.out.size() - c.outTail.size()), c.outTail) << c.name;
    EXPECT_EQ(run.err, c.err) << c.name;
    EXPECT_EQ(folder.Exists("Rxn1_VRN.dat"), c.tableWritten) << c.name;
  }
}

// Each console input runs out at a different read. The program must end with fault 24 and name the
// console as the channel, even after the table has been written.
TEST(Endings, EndOfConsoleInputAtEachReadGivesFault24) {
  struct Case {
    const char* name;
    std::string inputFile;
    std::string console;
    bool tableWritten;
  };
  const Case cases[] = {
      {"first prompt", kRxn1, "", false},
      {"revise prompt", kRxn1, "nosuch\n", false},
      {"run question", kRxn1, "job\n", false},
      {"run question after blank lines", kRxn1, "job\n\n   \n", false},
      {"pause after a job-setting error", "", "job\n", false},
      {"pause after a Geometry error", "Rxn1\n3 1\n0 1\n", "job\n", false},
      {"closing pause", kRxn1, "job\ny\n", true},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    folder.Write("job.inp", c.inputFile);
    ProgramRun run = RunProgramIn(folder, c.console);
    EXPECT_EQ(run.exitStatus, 24) << c.name;
    EXPECT_NE(run.err.find("fault 24"), std::string::npos) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find("console input"), std::string::npos) << c.name << ": " << run.err;
    EXPECT_EQ(folder.Exists("Rxn1_VRN.dat"), c.tableWritten) << c.name;
    // Only the closing-pause case gets as far as writing the table, and it must be complete.
    if (c.tableWritten) {
      EXPECT_EQ(folder.Read("Rxn1_VRN.dat"), Example("rxn1-single-column_VRN.dat"));
    }
  }
}

// Typing "x.inp" opens "x.inp.inp": the extension is added even when the name already has it.
TEST(InputFileDialogue, AppendsInpAlways) {
  TempFolder folder;
  folder.Write("x.inp.inp", kRxn1);
  ProgramRun run = RunProgramIn(folder, "x.inp\nn\n");
  EXPECT_EQ(run.out, Banner() + Summary(3, 2, "x.inp.inp", "Rxn1_VRN.dat"));
}

TEST(InputFileDialogue, RetriesUntilAFileOpens) {
  TempFolder folder;
  folder.Write("my run.inp", kRxn1);
  std::filesystem::create_directory(folder.path() / "adir.inp");
  // A directory does not open; an empty quoted name looks for ".inp"; an empty line is no
  // answer; a quoted name loses the blanks around it.
  ProgramRun run = RunProgramIn(folder, "adir\n''\n\n  'my run'  \nn\n");
  // The n at the run question makes this an exit ending, so the exit message is the whole of
  // standard error.
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(
      run.out,
      Banner() +
          CrLf({" >>Input File  .\\adir.inp  NOT Exist !",
                " >>Revise Input File Name (*.inp/Exit):", " >>Input File  .\\.inp  NOT Exist !",
                " >>Revise Input File Name (*.inp/Exit):"}) +
          Summary(3, 2, "my run.inp", "Rxn1_VRN.dat"));
  EXPECT_EQ(run.err, kExitMessage);
}

// The first line holds the 26-character prefix plus the name, 80 characters at most. A longer name
// starts on a new line after one blank, and each continuation line is also cut at 80. So 76
// letters plus ".in" fill one line, and the "p" wraps onto a third.
TEST(Summary, WrapsLongFileNames) {
  struct Case {
    std::string typed;
    std::vector<std::string> inputLines;  // the lines that show the input file name
  };
  const std::string name50(50, 'a'), name60(60, 'b'), name76(76, 'c');
  const Case cases[] = {
      {name50, {" >>Input  File is       .\\" + name50 + ".inp"}},
      {name60, {" >>Input  File is       .\\", " " + name60 + ".inp"}},
      {name76, {" >>Input  File is       .\\", " " + name76 + ".in", " p"}},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    folder.Write(c.typed + ".inp", kRxn1);
    ProgramRun run = RunProgramIn(folder, c.typed + "\nn\n");
    std::string shown;
    for (const std::string& line : c.inputLines)
      shown += line + "\r\n";
    // Searching for the name lines followed by the output line proves the wrapped lines are
    // contiguous.
    EXPECT_NE(run.out.find(shown + " >>Output File Will Be  .\\Rxn1_VRN.dat\r\n"),
              std::string::npos)
        << c.typed.size() << "\n"
        << run.out;
  }
  // 26 + 50 + 4 is exactly 80, so the first case is the longest name that stays on the prefix
  // line.
  EXPECT_EQ(cases[0].inputLines[0].size(), 80u);
}

// The old file is longer than the table, so exact equality shows it is cut to the new length and
// not merely overwritten at its start.
TEST(TableFile, ReplacesALongerExistingFileExactly) {
  TempFolder folder;
  folder.Write("job.inp", kRxn1);
  folder.Write("Rxn1_VRN.dat", std::string(5000, 'o'));
  ProgramRun run = RunProgramIn(folder, "job\ny\n\n");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(folder.Read("Rxn1_VRN.dat"), Example("rxn1-single-column_VRN.dat"));
}

// The quoted job name keeps its inner blank but loses the leading ones in the file name. With Neng
// 0 the table is just the header and four dash rows.
TEST(TableFile, NameComesFromTheLeftAdjustedJobName) {
  TempFolder folder;
  folder.Write("job.inp", "'  Odd name'\n0 1\n0 1\n");
  ProgramRun run = RunProgramIn(folder, "job\ny\n\n");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(folder.Read("Odd name_VRN.dat"),
            CrLf({" ", " Lab,Pos,Eng,Lab,Pos,Adj", " --,--,--,--,--,--", " --,--,--,--,--,--",
                  " --,--,--,--,--,--", " --,--,--,--,--,--"}));
}

// The input has CR LF line ends and blank lines, words after the job name, comma separators, and
// records split across lines. It also has a quoted label, extra values after the links, and an
// unclosed quote after the last record. The table must still match the plain kRxn1 fixture.
TEST(InputFileReader, ARecordMaySpreadOverLinesAmongBlankLines) {
  TempFolder folder;
  folder.Write(
      "job.inp",
      "\r\n  Rxn1 trailing words\r\n\r\n3,1\r\n-100.0\r\n627.51\r\n1 R 1\r\n-100.0 1\r\n2\r\n"
      "2 'TS' 2 -99.9 1 3 9 9\r\n3 P 3 -100.1 0 anything\r\nnever read 'x\r\n");
  ProgramRun run = RunProgramIn(folder, "job\ny\n\n");
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(folder.Read("Rxn1_VRN.dat"), Example("rxn1-single-column_VRN.dat"));
}

// An input file whose reading fails: the run shows the error line and nothing of the summary,
// and writes no table.
struct ErrorPathCase {
  const char* name;
  std::string inputFile;
  // The console line expected for the failure, matched together with its CR LF.
  std::string errorLine;
};

const std::string kJobSettingError = " >>>>ERROR !!! Read Job Setting Error !";

// The position is right-aligned in 12 columns after "Geometry". Position 2 gets eleven blanks, as
// in the literal used by the Endings test.
std::string GeometryError(int position) {
  const std::string number = std::to_string(position);
  return " >>>>ERROR !!! Read Geometry Error ! Geometry" + std::string(12 - number.size(), ' ') +
         number;
}

// The console gives a name and then an empty line for the pause after the error, and the ending
// must still exit with 0. The absence of a Neng line shows the summary never began.
void ExpectErrorPath(const ErrorPathCase& c) {
  TempFolder folder;
  folder.Write("job.inp", c.inputFile);
  ProgramRun run = RunProgramIn(folder, "job\n\n");
  EXPECT_EQ(run.exitStatus, 0) << c.name;
  EXPECT_NE(run.out.find(c.errorLine + "\r\n"), std::string::npos) << c.name << "\n" << run.out;
  EXPECT_EQ(run.out.find(">>>>Neng"), std::string::npos) << c.name;
  EXPECT_FALSE(folder.Exists("Rxn1_VRN.dat")) << c.name;
}

// Records that do not fit the tables take the error paths instead of overrunning them.
TEST(InputFileReader, RecordsBeyondTheTablesTakeTheErrorPaths) {
  // Nlink 201 followed by 201 targets, one link more than the limit the 201 and -201 cases also
  // probe.
  std::string manyLinks = "1 A 1 0 201";
  for (int i = 0; i < 201; ++i)
    manyLinks += " 1";
  // A record whose Num is not its position fails at that position. A comma in front of the label
  // leaves Num without a value.
  const ErrorPathCase cases[] = {
      {"Neng 201", "Rxn1\n201 1\n0 1\n", kJobSettingError},
      {"Num out of order", "Rxn1\n2 1\n0 1\n2 A 1 0 0\n1 B 1 0 0\n", GeometryError(1)},
      {"Num left without a value", "Rxn1\n2 1\n0 1\n1 A 1 0 0\n, B 1 0 0\n", GeometryError(2)},
      {"201 links", "Rxn1\n1 1\n0 1\n" + manyLinks + "\n", GeometryError(1)},
      {"count below -200", "Rxn1\n1 1\n0 1\n1 A 1 0 -201\n", GeometryError(1)},
      {"target 0", "Rxn1\n2 1\n0 1\n1 A 1 0 1 0\n2 B 2 0 0\n", GeometryError(1)},
      {"target Neng+1", "Rxn1\n2 1\n0 1\n1 A 1 0 0\n2 B 2 0 1 3\n", GeometryError(2)},
  };
  for (const ErrorPathCase& c : cases)
    ExpectErrorPath(c);
}

// An integer item given a float too large for a double is a conversion error, not the most
// negative integer: Neng, LayoutFlag and Pos would otherwise be taken as read.
TEST(InputFileReader, AFloatTooLargeForADoubleInAnIntegerTakesTheErrorPath) {
  // 2*1e999 is one value repeated for two items, so it reaches both Neng and LayoutFlag at once.
  const ErrorPathCase cases[] = {
      {"Neng", "Rxn1\n1e999 1\n0 1\n", kJobSettingError},
      {"LayoutFlag", "Rxn1\n1 -1e999\n0 1\n1 A 1 0 0\n", kJobSettingError},
      {"one value repeated for both", "Rxn1\n2*1e999\n0 1\n", kJobSettingError},
      {"Num", "Rxn1\n1 1\n0 1\n1d400 A 1 0 0\n", GeometryError(1)},
      {"Pos of record 2", "Rxn1\n2 1\n0 1\n1 A 1 0 0\n2 B 1e999 0 0\n", GeometryError(2)},
      {"Nlink", "Rxn1\n1 1\n0 1\n1 A 1 0 2.5q999\n", GeometryError(1)},
      {"a link target", "Rxn1\n2 1\n0 1\n1 A 1 0 2 2 1e999\n2 B 2 0 0\n", GeometryError(1)},
  };
  for (const ErrorPathCase& c : cases)
    ExpectErrorPath(c);
}

// Items a read leaves without a value hold blanks or zeros, never leftovers.
TEST(InputFileReader, ItemsWithoutAValueAreBlankOrZero) {
  TempFolder folder;
  // No job name, no layout flag (so one column per point), no Pos and no energy.
  folder.Write("job.inp", "/\n1,,\n2.5 2\n1 R,,,0\n");
  ProgramRun run = RunProgramIn(folder, "job\ny\n\n");
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  // An empty job name leaves the table name as the suffix alone.
  EXPECT_NE(run.out.find(" >>Output File Will Be  .\\_VRN.dat\r\n"), std::string::npos);
  EXPECT_EQ(folder.Read("_VRN.dat"),
            CrLf({" ", "Lab,Pos,R,Lab,Pos,Adj", "Lab,Pos,-5.000,Lab,Pos,Adj", " ,,,,,,", " ,,,,,,",
                  " ,,,,,,", " ,,,,,,", " R,   0,     -5.00000000,,,,",
                  " R,   1,     -5.00000000,,,,", " ,,,,,,"}));
}

TEST(InputFileReader, NegativeCountsLowerNrowButLoseNoLink) {
  TempFolder folder;
  // Counts 2, -1 and 1 give Nrow 2, but three links are placed.
  folder.Write("job.inp", "Rxn2\n3 1\n0.0 1.0\n1 R 1 0 2 2 3\n2 TS 2 9 -1\n3 P 4 -6.5 1 1\n");
  ProgramRun run = RunProgramIn(folder, "job\ny\n\n");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_NE(run.out.find(" >>>>Nrow =            2\r\n"), std::string::npos);
  // Record 1 links to TS and P and record 3 back to R. The row pairs show all three links written
  // even though Nrow counted only two.
  EXPECT_EQ(
      folder.Read("Rxn2_VRN.dat"),
      CrLf({" ", " Lab,Pos,Eng,Lab,Pos,Adj", " --,--,--,--,--,--", " --,--,--,--,--,--",
            " --,--,--,--,--,--", " --,--,--,--,--,--",
            " R ,   2,      0.00000000,  R ->TS,   3,      0.00000000",
            " R ,   3,      0.00000000,  R ->TS,   4,      9.00000000", " --,--,--,--,--,--",
            " TS,   4,      9.00000000,  R ->P ,   3,      0.00000000",
            " TS,   5,      9.00000000,  R ->P ,   8,     -6.50000000", " --,--,--,--,--,--",
            " P ,   8,     -6.50000000,  P ->R ,   9,     -6.50000000",
            " P ,   9,     -6.50000000,  P ->R ,   2,      0.00000000", " --,--,--,--,--,--"}));
}

// The job name names a folder that does not exist. The fault report names the path as the program
// built it, and the closing is never shown.
TEST(Faults, AMissingOutputFolderGivesFault29) {
  TempFolder folder;
  folder.Write("job.inp", "'nofolder/Rxn1'\n0 1\n0 1\n");
  ProgramRun run = RunProgramIn(folder, "job\ny\n\n");
  EXPECT_EQ(run.exitStatus, 29);
  EXPECT_NE(run.err.find("fault 29"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("nofolder/Rxn1_VRN.dat"), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find("Achieved"), std::string::npos);
}

// A directory where the table should go gives fault 30, and the report carries the platform's
// reason.
TEST(Faults, ADirectoryOfTheOutputNameGivesFault30WithTheReason) {
  TempFolder folder;
  folder.Write("job.inp", kRxn1);
  std::filesystem::create_directory(folder.path() / "Rxn1_VRN.dat");
  ProgramRun run = RunProgramIn(folder, "job\ny\n\n");
  EXPECT_EQ(run.exitStatus, 30);
  EXPECT_NE(run.err.find("Is a directory"), std::string::npos) << run.err;
}

// Run as an ordinary user, so the file's mode applies. A read-only table gives fault 47, and a
// table with no access gives fault 9. Either way its old content stays whole.
TEST(Faults, PermissionsOfTheOutputFileAsAnOrdinaryUser) {
  if (!CanRunUnprivileged()) GTEST_SKIP() << "not root: cannot start the program as another user";
  struct Case {
    const char* name;
    std::filesystem::perms mode;
    int fault;
  };
  const Case cases[] = {
      {"read-only file",
       std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
           std::filesystem::perms::others_read,
       47},
      {"no access", std::filesystem::perms::none, 9},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    folder.Write("job.inp", kRxn1);
    // Opened to all so that the unprivileged program can still read its input.
    std::filesystem::permissions(folder.path() / "job.inp", std::filesystem::perms::all);
    const std::string old = "old table\r\nkept whole\r\n";
    folder.Write("Rxn1_VRN.dat", old);
    std::filesystem::permissions(folder.path() / "Rxn1_VRN.dat", c.mode);
    ProgramRun run = RunProgramIn(folder, "job\ny\n\n", {.unprivileged = true});
    EXPECT_EQ(run.exitStatus, c.fault) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find("fault " + std::to_string(c.fault)), std::string::npos) << run.err;
    EXPECT_EQ(folder.Read("Rxn1_VRN.dat"), old) << c.name;
    EXPECT_EQ(run.out.find("Achieved"), std::string::npos) << c.name;
  }
}

// A signal of 0 shows that a reader going away does not kill the program. Its failed write to
// standard output is reported as fault 38 on console output, and no table is written.
TEST(Faults, StandardOutputThatCannotBeWrittenGivesFault38) {
  for (StandardOutput output : {StandardOutput::FullDevice, StandardOutput::ClosedPipe}) {
    TempFolder folder;
    folder.Write("job.inp", kRxn1);
    ProgramRun run = RunProgramIn(folder, "job\ny\n\n", {.output = output});
    EXPECT_EQ(run.signal, 0) << "killed by signal " << run.signal;
    EXPECT_EQ(run.exitStatus, 38);
    EXPECT_NE(run.err.find("fault 38"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("console output"), std::string::npos) << run.err;
    EXPECT_FALSE(folder.Exists("Rxn1_VRN.dat"));
  }
}

}  // namespace
