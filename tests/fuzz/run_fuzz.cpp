// The whole run after the file-name dialogue, with the fuzz input as the input file and a
// console that answers "y" and then an empty line.
//
// The job name names the output file and may hold folders, so inputs with a "/" are refused
// (the reader target covers "/"), the run happens in a folder of its own, and a process started
// as root drops to an ordinary user first. Give libFuzzer absolute paths: the target changes
// the current directory before the corpus is read.
#include <fcntl.h>
#include <grp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"
#include "input_dialogue.h"
#include "run.h"
#include "text/line_writer.h"

namespace {

constexpr uid_t kNobody = 65534;

int gDevNull = -1;

[[noreturn]] void Finding(const std::string& what) {
  std::fprintf(stderr, "run_fuzz: %s\n", what.c_str());
  std::abort();
}

[[noreturn]] void SetupFailed(const char* what) {
  std::perror(what);
  std::exit(1);
}

void EnterOwnFolder() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "zorvane_run_fuzz_XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) SetupFailed("mkdtemp");
  if (::chmod(pattern.c_str(), 0777) != 0) SetupFailed("chmod");
  if (::chdir(pattern.c_str()) != 0) SetupFailed("chdir");
  if (::geteuid() == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      SetupFailed("dropping to an ordinary user");
    }
  }
}

// The input file as the program reads it: a descriptor positioned at the first byte.
int InputDescriptor(const std::uint8_t* data, std::size_t size) {
  int fd = ::memfd_create("input", MFD_CLOEXEC);
  if (fd < 0) SetupFailed("memfd_create");
  std::size_t written = 0;
  while (written < size) {
    ssize_t n = ::write(fd, data + written, size - written);
    if (n < 0) SetupFailed("write");
    written += static_cast<std::size_t>(n);
  }
  if (::lseek(fd, 0, SEEK_SET) != 0) SetupFailed("lseek");
  return fd;
}

std::string Contents(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool IsCommaLine(std::string_view line) {
  return line.size() > 1 && line[0] == ' ' && line.find_first_not_of(',', 1) == line.npos;
}

// The lines of a table file, without their CR LF: every line ends with one.
std::vector<std::string_view> TableLines(std::string_view table, const std::string& name) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t at = table.find('\n'); at != table.npos; at = table.find('\n', start)) {
    if (at == start || table[at - 1] != '\r') Finding("line not ended by CR LF in " + name);
    lines.push_back(table.substr(start, at - 1 - start));
    start = at + 1;
  }
  if (start != table.size()) Finding("table file ends inside a line: " + name);
  return lines;
}

// A table file begins with the line of one blank and its header; the RowGroups follow in
// threes, and the third line of each is a gap line, or the separator that is the same in
// every group of a table.
void CheckTableFile(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  const std::string table = Contents(path);
  const std::vector<std::string_view> lines = TableLines(table, name);
  if (lines.empty() || lines[0] != " ") Finding("table file without its first line: " + name);

  const bool singleColumn = lines.size() > 1 && lines[1] == " Lab,Pos,Eng,Lab,Pos,Adj";
  std::size_t first = singleColumn ? 6 : 3;
  if (!singleColumn) {
    while (first < lines.size() && IsCommaLine(lines[first]))
      ++first;
    if ((first - 3) % 4 != 0) Finding("per-Geometry header of odd length in " + name);
  }
  if (lines.size() < first || (lines.size() - first) % 3 != 0) {
    Finding("RowGroups not in threes in " + name);
  }
  for (std::size_t at = first; at < lines.size(); at += 3) {
    const std::string_view third = lines[at + 2];
    const bool fits = singleColumn ? third == " --,--,--,--,--,--" || third == " --,--,--,,,,"
                                   : third == lines[first + 2] && IsCommaLine(third) &&
                                         !IsCommaLine(lines[at]) && !IsCommaLine(lines[at + 1]);
    if (!fits) Finding("RowGroup at line " + std::to_string(at + 1) + " out of shape in " + name);
  }
}

// What the run left: at most one table file, which is removed for the next run.
void CheckAndClearFolder(int exitStatus) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    ++files;
    if (exitStatus == 0) CheckTableFile(entry.path());
  }
  if (files > 1) Finding("more than one file written");
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    std::filesystem::remove_all(entry.path());
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gDevNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (gDevNull < 0) SetupFailed("/dev/null");
  EnterOwnFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.find('/') != std::string_view::npos) return -1;

  Console console{LineSource::FromText("y\n\n"),
                  MakeLineChannel(gDevNull, FaultChannel::ConsoleOutput),
                  MakeLineChannel(gDevNull, FaultChannel::StandardError)};
  InputFile input(InputDescriptor(data, size), "fuzz.inp");
  const int exitStatus = RunWithInputFile(console, input);

  // The console always answers, and the name stays in this folder: every run ends as the
  // program decides, except that a NUL in the job name is no file name.
  const bool nulInJobName = bytes.find('\0') != std::string_view::npos;
  if (exitStatus != 0 && !(exitStatus == 43 && nulInJobName)) {
    Finding("exit status " + std::to_string(exitStatus));
  }
  CheckAndClearFolder(exitStatus);
  return 0;
}
