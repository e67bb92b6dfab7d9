// Reading speed of the free-form reader: a full input file, and the inputs whose cost must
// grow only linearly with their size (each at two sizes ten times apart).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "full_input.h"
#include "text/free_form_reader.h"

namespace {

// A file of the given text, removed when the benchmark is done with it.
class TempFile {
 public:
  TempFile() {
    char name[] = "/tmp/zorvane-bench-XXXXXX";
    fd_ = mkstemp(name);
    if (fd_ < 0) throw std::runtime_error("mkstemp");
    unlink(name);
  }
  explicit TempFile(std::string_view text) : TempFile() { Append(text); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() { close(fd_); }

  void Append(std::string_view text) {
    size_ += text.size();
    while (!text.empty()) {
      const ssize_t n = write(fd_, text.data(), text.size());
      if (n <= 0) throw std::runtime_error("write");
      text.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  std::size_t Size() const { return size_; }

  // The descriptor, back at the start of the file.
  int Rewound() const {
    if (lseek(fd_, 0, SEEK_SET) != 0) throw std::runtime_error("lseek");
    return fd_;
  }

 private:
  int fd_ = -1;
  std::size_t size_ = 0;
};

void BM_GeometryRecords(benchmark::State& state) {
  const std::string text = FullGeometryRecords();
  TempFile file(text);
  std::array<char, 80> label{};
  std::vector<std::int32_t> targets(kFullTargets);
  for (auto _ : state) {
    LineSource source(file.Rewound());
    for (int record = 0; record < kFullRecords; ++record) {
      std::int32_t num = 0;
      std::int32_t pos = 0;
      std::int32_t nlink = 0;
      double energy = 0.0;
      FreeFormRead read(source);
      read.Integer(num);
      read.Text(label);
      read.Integer(pos);
      read.Float(energy);
      read.Integer(nlink);
      if (num != record + 1 || nlink != kFullTargets ||
          read.Integers(std::span(targets.data(), static_cast<std::size_t>(nlink))) != 0 ||
          targets.back() != 1 + (record + kFullTargets) % kFullRecords) {
        state.SkipWithError("the record was not read as written");
        return;
      }
      benchmark::DoNotOptimize(energy);
    }
    benchmark::DoNotOptimize(targets.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_GeometryRecords)->Unit(benchmark::kMillisecond);

// One read of one whole number from the file; fails the benchmark unless it gives 7.
void ReadSeven(benchmark::State& state, const TempFile& file) {
  LineSource source(file.Rewound());
  FreeFormRead read(source);
  std::int32_t value = 0;
  if (read.Integer(value) != 0 || value != 7) state.SkipWithError("the value was not read");
}

void RunOnFile(benchmark::State& state, const TempFile& file) {
  for (auto _ : state)
    ReadSeven(state, file);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(file.Size()));
}

void RunOnFile(benchmark::State& state, std::string_view text) {
  RunOnFile(state, TempFile(text));
}

// One line of N megabytes of blanks, then the value, written once for all the runs of the
// benchmark. Both sizes lie well past what the caches hold, so that the pair shows the
// reader's own growth: across that border the time grows faster than the size for a plain
// read into fresh memory as much as for the reader. Each fault of fresh memory costs what the
// machine's load makes it, so the median of several repetitions is the figure.
const TempFile& BlanksFile(std::size_t megabytes) {
  static std::map<std::size_t, TempFile> files;
  auto [entry, made] = files.try_emplace(megabytes);
  if (made) {
    const std::string megabyte(1000 * 1000, ' ');
    for (std::size_t i = 0; i < megabytes; ++i)
      entry->second.Append(megabyte);
    entry->second.Append("7\n");
  }
  return entry->second;
}

void BM_BlanksBeforeValue(benchmark::State& state) {
  RunOnFile(state, BlanksFile(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_BlanksBeforeValue)
    ->Arg(100)
    ->Arg(1000)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_EmptyLinesBeforeValue(benchmark::State& state) {
  const auto lines = static_cast<std::size_t>(state.range(0));
  RunOnFile(state, std::string(lines, '\n') + "7\n");
}
BENCHMARK(BM_EmptyLinesBeforeValue)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// A number text of N digits, as a whole number (leading zeros) and as a float.
void BM_LongNumberText(benchmark::State& state) {
  const auto digits = static_cast<std::size_t>(state.range(0));
  const std::string text = std::string(digits - 1, '0') + "7\n";
  RunOnFile(state, text);
}
BENCHMARK(BM_LongNumberText)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_LongFloatText(benchmark::State& state) {
  const auto digits = static_cast<std::size_t>(state.range(0));
  std::string text = "0.";
  for (std::size_t i = 0; i < digits; ++i)
    text += static_cast<char>('1' + i % 9);
  text += "d1\n";
  TempFile file(text);
  for (auto _ : state) {
    LineSource source(file.Rewound());
    FreeFormRead read(source);
    double value = 0.0;
    if (read.Float(value) != 0 || value < 1.2 || value > 1.3) {
      state.SkipWithError("the value was not read");
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_LongFloatText)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
