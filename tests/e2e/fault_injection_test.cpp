// Faults injected around the built program: console input that ends, fails, is malformed or
// outgrows memory, output files the platform refuses or cannot hold, and standard error that
// cannot be written. Each case checks the exit status, the report and what the output file
// then holds.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "program_runner.h"

namespace {

namespace fs = std::filesystem;

const std::string kRxn1 =
    "Rxn1\n3 1\n-100.0 627.51\n1 R 1 -100.0 1 2\n2 TS 2 -99.9 1 3\n3 P 3 -100.1 0\n";
const std::string kRxn1Table = ReadFile(ZORVANE_FIXTURES "/examples/rxn1-single-column_VRN.dat");
const std::string kOldTable = "old table\r\nkept whole\r\n";

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The console input faults the program does not guard: each ends the run with its number.
TEST(ConsoleInputFaults, EndTheRunWithTheFaultNumber) {
  struct Case {
    const char* name;
    std::string console;
    StandardInput input;
    int fault;
    std::string reason;  // a part of the report beyond the fault and the channel
    bool tableWritten;
  };
  const std::string letters2050(2050, 'y');
  const Case cases[] = {
      {"pipe closed before the first prompt", "", StandardInput::ClosedPipe, 24, "", false},
      {"pipe closed at the run question", "job\n", StandardInput::ClosedPipe, 24, "", false},
      {"pipe closed in the closing pause", "job\ny\n", StandardInput::ClosedPipe, 24, "", true},
      {"no descriptor to read", "", StandardInput::Closed, 39, "Bad file descriptor", false},
      {"a directory to read", "", StandardInput::Directory, 39, "Is a directory", false},
      {"typed name of 2050 characters", letters2050 + "\n", StandardInput::File, 59, "", false},
      {"answer of 2050 characters", "job\n" + letters2050 + "\n", StandardInput::File, 59, "",
       false},
      {"quoted name never closed", "'job\n", StandardInput::File, 59, "", false},
      {"quoted answer never closed", "job\n'y\n", StandardInput::File, 59, "", false},
      {"input ends inside a quote without a line end", "'job", StandardInput::ClosedPipe, 59, "",
       false},
      {"repeat count beyond 32 bits", "99999999999*job\n", StandardInput::File, 64, "", false},
      {"repeat count one past the largest", "2147483648*job\n", StandardInput::File, 64, "", false},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    folder.Write("job.inp", kRxn1);
    ProgramRun run = RunProgramIn(folder, c.console, {.input = c.input});
    EXPECT_EQ(run.signal, 0) << c.name;
    EXPECT_EQ(run.exitStatus, c.fault) << c.name << ": " << run.err;
    EXPECT_TRUE(Holds(run.err, "fault " + std::to_string(c.fault) + ", ")) << c.name << run.err;
    EXPECT_TRUE(Holds(run.err, "on console input")) << c.name << ": " << run.err;
    EXPECT_TRUE(Holds(run.err, c.reason)) << c.name << ": " << run.err;
    EXPECT_EQ(folder.Exists("Rxn1_VRN.dat"), c.tableWritten) << c.name;
    EXPECT_EQ(folder.Read("Rxn1_VRN.dat"), c.tableWritten ? kRxn1Table : "") << c.name;
  }
}

// The largest accepted typed values, one short of the faults above.
TEST(ConsoleInputLimits, TheLongestTextAndTheLargestRepeatCountAreAccepted) {
  const std::string name80(80, 'a');
  {
    TempFolder folder;
    folder.Write(name80 + ".inp", kRxn1);
    // A value of 2049 characters is taken and cut to the name's 80.
    ProgramRun run = RunProgramIn(folder, std::string(2049, 'a') + "\nn\n");
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const std::string a79(79, 'a');
    EXPECT_TRUE(Holds(run.out, CrLf({" >>Input  File is       .\\", " " + a79, " a.inp",
                                     " >>Output File Will Be  .\\Rxn1_VRN.dat"})))
        << run.out;
  }
  {
    TempFolder folder;
    folder.Write("job.inp", kRxn1);
    // The answer takes the first character of a value of 2049 characters.
    const std::string o2048(2048, 'o');
    ProgramRun run = RunProgramIn(folder, "2147483647*job\nn" + o2048 + "\n");
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(Holds(run.out, " >>Input  File is       .\\job.inp\r\n")) << run.out;
    EXPECT_EQ(run.err, ">>Normal Exit of Program Zorvane.\r\n");
    EXPECT_FALSE(folder.Exists("Rxn1_VRN.dat"));
  }
}

// A Unix socket at the path: a name the platform will not open as a file.
void MakeSocket(const fs::path& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof address.sun_path);
  path.string().copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

// Output files that cannot be opened or written: the run ends at the fault, nothing of the
// closing is written, and what the name held before is left as it was.
TEST(OutputFileFaults, EndTheRunWithTheFaultNumberAndTheFileName) {
  struct Case {
    const char* name;
    std::string jobName;
    std::function<void(const fs::path&)> prepare;  // given the output file's path
    int fault;
    std::string reason;
  };
  const Case cases[] = {
      {"a folder part that is a file", "job.inp/Rxn1", [](const fs::path&) {}, 29, ""},
      {"a link into a missing folder", "Rxn1",
       [](const fs::path& out) { fs::create_symlink("missing/table", out); }, 29, ""},
      {"a link to a full device", "Rxn1",
       [](const fs::path& out) { fs::create_symlink("/dev/full", out); }, 38,
       "No space left on device"},
      {"a socket", "Rxn1", [](const fs::path& out) { MakeSocket(out); }, 42, ""},
      {"a link to itself", "Rxn1",
       [](const fs::path& out) { fs::create_symlink(out.filename(), out); }, 30,
       "Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const std::string outName = c.jobName + "_VRN.dat";
    folder.Write("job.inp", "'" + c.jobName + "'\n1 1\n0 1\n1 R 1 0 0\n");
    c.prepare(folder.path() / outName);
    const std::vector<fs::path> before{fs::directory_iterator(folder.path()), {}};
    ProgramRun run = RunProgramIn(folder, "job\ny\n\n");
    EXPECT_EQ(run.exitStatus, c.fault) << c.name << ": " << run.err;
    EXPECT_TRUE(Holds(run.err, "fault " + std::to_string(c.fault) + ", ")) << c.name << run.err;
    EXPECT_TRUE(Holds(run.err, "on output file '" + outName + "'")) << c.name << run.err;
    EXPECT_TRUE(Holds(run.err, c.reason)) << c.name << ": " << run.err;
    EXPECT_FALSE(Holds(run.out, "Achieved")) << c.name;
    const std::vector<fs::path> after{fs::directory_iterator(folder.path()), {}};
    EXPECT_EQ(after.size(), before.size()) << c.name << ": a file was created";
  }
}

// The lines of a table that is long enough to outgrow a small file size limit.
std::string LongJob() {
  std::string job = "Long\n30 1\n0 1\n";
  for (int i = 1; i <= 30; ++i) {
    const std::string n = std::to_string(i);
    job += n + " G" + n + " " + n + " " + n + ".5 3 1 2 3\n";
  }
  return job;
}

// Where the given line (counted from 1) of the text ends, CR LF included.
std::size_t EndOfLine(const std::string& text, int line) {
  std::size_t at = 0;
  for (int k = 0; k < line; ++k)
    at = text.find("\r\n", at) + 2;
  return at;
}

// A disk that fills while the table is written: the lines before the fault stay, the old
// content is already gone, and the run ends with fault 38.
TEST(OutputFileFaults, AFullDiskKeepsWhatWasWrittenBeforeIt) {
  TempFolder reference;
  reference.Write("job.inp", LongJob());
  ASSERT_EQ(RunProgramIn(reference, "job\ny\n\n").exitStatus, 0);
  const std::string table = reference.Read("Long_VRN.dat");
  ASSERT_GT(table.size(), 8000u);

  // At a line's end the next line fails whole; inside a line it is cut where the disk fills.
  const std::size_t limits[] = {EndOfLine(table, 100), EndOfLine(table, 100) + 17};
  for (std::size_t limit : limits) {
    TempFolder folder;
    folder.Write("job.inp", LongJob());
    folder.Write("Long_VRN.dat", std::string(2 * table.size(), 'o'));
    ProgramRun run = RunProgramIn(folder, "job\ny\n\n", {.fileSizeLimit = limit});
    EXPECT_EQ(run.exitStatus, 38) << limit << ": " << run.err;
    EXPECT_TRUE(Holds(run.err, "fault 38, error during write, on output file 'Long_VRN.dat'"))
        << run.err;
    EXPECT_TRUE(Holds(run.err, "File too large")) << run.err;
    EXPECT_FALSE(Holds(run.out, "Achieved"));
    EXPECT_EQ(folder.Read("Long_VRN.dat"), table.substr(0, limit)) << limit;
  }
}

// A run whose table the file system or the file's permissions refuse, or a control run that
// writes it; a refused run ends right after the run question.
struct RefusedTableCase {
  const char* name;
  bool oldFile;
  fs::perms oldFileMode;
  int exitStatus;
  std::string tableAfter;  // empty: no file
};

const std::string kRunQuestion =
    CrLf({" >>Output File Will Be  .\\Rxn1_VRN.dat", " ", " >>Run File Now ? Y/N"});

void PrepareRefusedTable(const TempFolder& folder, const RefusedTableCase& c) {
  folder.Write("job.inp", kRxn1);
  if (c.oldFile) {
    folder.Write("Rxn1_VRN.dat", kOldTable);
    fs::permissions(folder.path() / "Rxn1_VRN.dat", c.oldFileMode);
  }
}

void ExpectRefusedTable(const TempFolder& folder, const RefusedTableCase& c,
                        const ProgramRun& run) {
  EXPECT_EQ(run.exitStatus, c.exitStatus) << c.name << ": " << run.err;
  if (c.exitStatus != 0) {
    const std::string fault =
        "fault " + std::to_string(c.exitStatus) + ", " +
        (c.exitStatus == 9 ? "permission to access file denied" : "write to read-only file");
    EXPECT_TRUE(Holds(run.err, fault)) << c.name << ": " << run.err;
    EXPECT_TRUE(Holds(run.err, "on output file 'Rxn1_VRN.dat'")) << c.name << run.err;
    EXPECT_TRUE(run.out.ends_with(kRunQuestion)) << c.name << ": " << run.out;
  }
  EXPECT_EQ(folder.Exists("Rxn1_VRN.dat"), !c.tableAfter.empty()) << c.name;
  EXPECT_EQ(folder.Read("Rxn1_VRN.dat"), c.tableAfter) << c.name;
}

// File permissions apply only to an ordinary user; the folder itself may not be written.
TEST(OutputFileFaults, AFolderWithoutWritePermission) {
  if (!CanRunUnprivileged()) GTEST_SKIP() << "not root: cannot start the program as another user";
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const RefusedTableCase cases[] = {
      {"no file: none can be created", false, fs::perms::none, 9, ""},
      {"a writable file is replaced in place", true, fs::perms::all, 0, kRxn1Table},
      {"a read-only file keeps its content", true, readOnly, 47, kOldTable},
  };
  for (const RefusedTableCase& c : cases) {
    TempFolder folder;
    PrepareRefusedTable(folder, c);
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
    ExpectRefusedTable(folder, c, RunProgramIn(folder, "job\ny\n\n", {.unprivileged = true}));
  }
}

// A read-only file system refuses even root, whatever the file's mode: a missing file cannot
// be created, and an old one opens for reading alone.
TEST(OutputFileFaults, AReadOnlyFileSystem) {
  if (!CanMountReadOnly()) {
    GTEST_SKIP() << (::geteuid() != 0 ? "not root" : "mount namespaces refused here")
                 << ": cannot make a read-only file system for the program";
  }
  const RefusedTableCase cases[] = {
      {"no file: none can be created", false, fs::perms::none, 9, ""},
      {"a writable file keeps its content", true, fs::perms::all, 47, kOldTable},
  };
  for (const RefusedTableCase& c : cases) {
    TempFolder folder;
    PrepareRefusedTable(folder, c);
    ExpectRefusedTable(folder, c, RunProgramIn(folder, "job\ny\n\n", {.readOnlyFolder = true}));
  }
}

// A typed line that outgrows the memory the program may have: the run ends with fault 98
// before it has a name to look for.
TEST(ConsoleInputFaults, ALineBeyondTheMemoryAtHandGivesFault98) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "RLIMIT_AS does not work under AddressSanitizer";
#endif
  TempFolder folder;
  constexpr std::uint64_t kAddressSpace = std::uint64_t{256} << 20;
  ProgramRun run = RunProgramIn(
      folder, "", {.input = StandardInput::EndlessLine, .addressSpaceLimit = kAddressSpace});
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exitStatus, 98) << run.err;
  EXPECT_TRUE(Holds(run.err, "fault 98, out of memory for the line buffer, on console input"))
      << run.err;
  EXPECT_TRUE(fs::is_empty(folder.path())) << "a file was created";
}

// Standard error that cannot be written: its own write is a fault, and a report that cannot
// be written still leaves the fault's number as the exit status.
TEST(StandardErrorFaults, TheExitStatusStillTellsTheFault) {
  struct Case {
    const char* name;
    std::string console;
    RunSettings settings;
    int exitStatus;
    bool tableWritten;
  };
  const Case cases[] = {
      {"exit message on a full device", "exit\n", {.error = StandardOutput::FullDevice}, 38, false},
      {"exit message on a closed pipe", "exit\n", {.error = StandardOutput::ClosedPipe}, 38, false},
      {"end of input, report on a full device",
       "job\ny\n",
       {.error = StandardOutput::FullDevice},
       24,
       true},
      {"both outputs on full devices",
       "job\ny\n\n",
       {.output = StandardOutput::FullDevice, .error = StandardOutput::FullDevice},
       38,
       false},
      {"a normal run writes nothing there",
       "job\ny\n\n",
       {.error = StandardOutput::ClosedPipe},
       0,
       true},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    folder.Write("job.inp", kRxn1);
    ProgramRun run = RunProgramIn(folder, c.console, c.settings);
    EXPECT_EQ(run.signal, 0) << c.name;
    EXPECT_EQ(run.exitStatus, c.exitStatus) << c.name;
    EXPECT_EQ(folder.Exists("Rxn1_VRN.dat"), c.tableWritten) << c.name;
    EXPECT_EQ(folder.Read("Rxn1_VRN.dat"), c.tableWritten ? kRxn1Table : "") << c.name;
  }
}

}  // namespace
