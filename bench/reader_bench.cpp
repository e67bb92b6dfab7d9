// Reading speed of the free-form reader: a full input file, and the inputs whose cost must
// grow only linearly with their size (each at two sizes ten times apart).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "text/free_form_reader.h"

namespace {

// A file holding the given text, removed when the benchmark is done with it.
class TempFile {
 public:
  explicit TempFile(const std::string& text) {
    char name[] = "/tmp/zorvane-bench-XXXXXX";
    fd_ = mkstemp(name);
    if (fd_ < 0) throw std::runtime_error("mkstemp");
    unlink(name);
    std::size_t written = 0;
    while (written < text.size()) {
      ssize_t n = write(fd_, text.data() + written, text.size() - written);
      if (n <= 0) throw std::runtime_error("write");
      written += static_cast<std::size_t>(n);
    }
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() { close(fd_); }

  // The descriptor, back at the start of the file.
  int Rewound() const {
    if (lseek(fd_, 0, SEEK_SET) != 0) throw std::runtime_error("lseek");
    return fd_;
  }

 private:
  int fd_ = -1;
};

constexpr int kRecords = 200;
constexpr int kTargets = 200;

std::string GeometryFile() {
  std::string text;
  for (int record = 1; record <= kRecords; ++record) {
    text += std::to_string(record) + " 'Geometry " + std::to_string(record) + "' " +
            std::to_string(record) + " -100.123456 " + std::to_string(kTargets);
    for (int target = 0; target < kTargets; ++target) {
      text += ' ' + std::to_string(1 + (record + target) % kRecords);
    }
    text += '\n';
  }
  return text;
}

void BM_GeometryRecords(benchmark::State& state) {
  const std::string text = GeometryFile();
  TempFile file(text);
  std::array<char, 80> label{};
  std::vector<std::int32_t> targets(kTargets);
  for (auto _ : state) {
    LineSource source(file.Rewound());
    for (int record = 0; record < kRecords; ++record) {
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
      if (read.Integers(std::span(targets.data(), static_cast<std::size_t>(nlink))) != 0) {
        state.SkipWithError("read failed");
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

void RunOnFile(benchmark::State& state, const std::string& text) {
  TempFile file(text);
  for (auto _ : state)
    ReadSeven(state, file);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}

void BM_BlanksBeforeValue(benchmark::State& state) {
  const auto megabytes = static_cast<std::size_t>(state.range(0));
  RunOnFile(state, std::string(megabytes * 1000 * 1000, ' ') + "7\n");
}
BENCHMARK(BM_BlanksBeforeValue)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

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
