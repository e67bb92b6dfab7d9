// The one path by which an input or output fault travels to the program's abnormal end.
#pragma once

#include <string>
#include <string_view>

enum class FaultChannel { ConsoleInput, ConsoleOutput, StandardError, InputFile, OutputFile };

namespace fault {
inline constexpr int kAccessDenied = 9;
inline constexpr int kEndOfInput = 24;
inline constexpr int kFileNotFound = 29;
inline constexpr int kOpenFailure = 30;
inline constexpr int kWriteError = 38;
inline constexpr int kReadError = 39;
inline constexpr int kNoSuchDevice = 42;
inline constexpr int kBadFileName = 43;
inline constexpr int kReadOnlyFile = 47;
inline constexpr int kSyntaxError = 59;
inline constexpr int kConversionError = 64;
inline constexpr int kOutOfMemory = 98;
}  // namespace fault

// Thrown where a fault happens and caught once, where the run ends.
struct Fault {
  int number = 0;
  FaultChannel channel = FaultChannel::ConsoleInput;
  std::string fileName;   // the file the channel writes or reads, when it is one
  int platformError = 0;  // errno as the platform gave it, 0 when it gave none
};

std::string_view FaultDescription(int number);

// The report's lines, without line ends.
std::string FaultReport(const Fault& fault);
