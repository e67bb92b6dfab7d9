// A whole run at full capacity, from the opening of the input file to the closing of the
// output file, beside its floor: the same table written line by line, one write per line, to
// the same kind of file, as no run can write it faster. Both are timed in every iteration, so
// that they meet the same state of the machine.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"
#include "full_input.h"
#include "input_dialogue.h"
#include "run.h"

namespace {

constexpr const char* kInputName = "full.inp";
constexpr const char* kJobName = "Full";
constexpr const char* kTableName = "Full_VRN.dat";
constexpr const char* kFloorName = "Floor_VRN.dat";

using Clock = std::chrono::steady_clock;

// A fresh folder under /tmp made the current one, removed with what it holds at the end.
class WorkFolder {
 public:
  WorkFolder() : previous_(std::filesystem::current_path()) {
    char name[] = "/tmp/zorvane-run-bench-XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = name;
    std::filesystem::current_path(path_);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  ~WorkFolder() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

void WriteWholeFile(const char* name, const std::string& text) {
  std::ofstream file(name, std::ios::binary | std::ios::trunc);
  file << text;
  if (!file.flush()) throw std::runtime_error("cannot write the input file");
}

std::string ReadWholeFile(const char* name) {
  const int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  char chunk[64 * 1024];
  ssize_t got = 0;
  while ((got = read(fd, chunk, sizeof chunk)) > 0)
    text.append(chunk, static_cast<std::size_t>(got));
  close(fd);
  return text;
}

// The console answers "y" to the run question and Enter to the pause; what it shows goes to
// /dev/null.
int RunOnce(int devNull) {
  InputFile input(OpenExistingFile(kInputName), kInputName);
  Console console{LineSource::FromText("y\n\n"),
                  MakeLineChannel(devNull, FaultChannel::ConsoleOutput),
                  MakeLineChannel(devNull, FaultChannel::StandardError)};
  return RunWithInputFile(console, input);
}

// Each line with its CR LF.
std::vector<std::string_view> Lines(std::string_view table) {
  std::vector<std::string_view> lines;
  while (!table.empty()) {
    const std::size_t end = table.find("\r\n");
    const std::size_t length = end == std::string_view::npos ? table.size() : end + 2;
    lines.push_back(table.substr(0, length));
    table.remove_prefix(length);
  }
  return lines;
}

void WriteAll(int fd, std::string_view line) {
  while (!line.empty()) {
    const ssize_t written = write(fd, line.data(), line.size());
    if (written < 0) throw std::runtime_error("write");
    line.remove_prefix(static_cast<std::size_t>(written));
  }
}

// The system calls a run makes on its table file and nothing else: opened for reading and
// writing without truncation, cut after the first line, one write per line, closed.
void WriteFloor(const std::vector<std::string_view>& lines) {
  const int fd = open(kFloorName, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) throw std::runtime_error("open");
  WriteAll(fd, lines.front());
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) throw std::runtime_error("fstat");
  const off_t end = lseek(fd, 0, SEEK_CUR);
  if (end < 0 || ftruncate(fd, end) != 0) throw std::runtime_error("ftruncate");
  for (std::size_t i = 1; i < lines.size(); ++i)
    WriteAll(fd, lines[i]);
  if (close(fd) != 0) throw std::runtime_error("close");
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Args: the layout flag, 1 for the single energy column, 2 for a column per Geometry; the
// length the labels are filled out to, 0 to leave them as short as they are.
void BM_WholeRun(benchmark::State& state) {
  WorkFolder folder;
  WriteWholeFile(kInputName, FullInputFile(kJobName, static_cast<int>(state.range(0)),
                                           static_cast<std::size_t>(state.range(1))));
  const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (devNull < 0) throw std::runtime_error("/dev/null");
  if (RunOnce(devNull) != 0) {
    state.SkipWithError("the run did not end normally");
    return;
  }
  const std::string table = ReadWholeFile(kTableName);
  const std::vector<std::string_view> lines = Lines(table);

  double runSeconds = 0.0;
  double floorSeconds = 0.0;
  for (auto _ : state) {
    // Both write a file that does not exist yet.
    unlink(kTableName);
    const Clock::time_point runStart = Clock::now();
    const int status = RunOnce(devNull);
    const double run = SecondsSince(runStart);

    unlink(kFloorName);
    const Clock::time_point floorStart = Clock::now();
    WriteFloor(lines);
    const double floor = SecondsSince(floorStart);

    if (status != 0 || ReadWholeFile(kTableName) != table) {
      state.SkipWithError("the run wrote another table");
      break;
    }
    state.SetIterationTime(run);
    runSeconds += run;
    floorSeconds += floor;
  }
  close(devNull);
  state.counters["floor_ms"] =
      benchmark::Counter(floorSeconds * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = floorSeconds > 0.0 ? runSeconds / floorSeconds : 0.0;
  state.counters["lines"] = static_cast<double>(lines.size());
  state.counters["table_MB"] = static_cast<double>(table.size()) / 1e6;
}
BENCHMARK(BM_WholeRun)
    ->ArgNames({"layout", "labels"})
    ->ArgsProduct({{1, 2}, {0, kWidestLabel}})
    ->UseManualTime()
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond);

}  // namespace
