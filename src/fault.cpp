/*
 * Turns a Fault into the text printed at an abnormal end. It gives the fault number, a fixed
 * description of that number and the channel, with the file name for file channels. When the
 * platform gave an errno, the system's wording follows on a second line.
 */
#include "fault.h"

#include <cstring>

std::string_view FaultDescription(int number) {
  switch (number) {
    case fault::kAccessDenied:
      return "permission to access file denied";
    case fault::kEndOfInput:
      return "end of file during read";
    case fault::kFileNotFound:
      return "file not found";
    case fault::kOpenFailure:
      return "open failure";
    case fault::kWriteError:
      return "error during write";
    case fault::kReadError:
      return "error during read";
    case fault::kNoSuchDevice:
      return "no such device";
    case fault::kBadFileName:
      return "file name specification error";
    case fault::kReadOnlyFile:
      return "write to read-only file";
    case fault::kSyntaxError:
      return "syntax error in a free-form value";
    case fault::kConversionError:
      return "input conversion error";
    case fault::kOutOfMemory:
      return "out of memory for the line buffer";
    // Any number outside the fault:: constants still gets a line of text instead of failing.
    default:
      return "unknown fault";
  }
}

namespace {

std::string ChannelName(const Fault& fault) {
  switch (fault.channel) {
    case FaultChannel::ConsoleInput:
      return "console input";
    case FaultChannel::ConsoleOutput:
      return "console output";
    case FaultChannel::StandardError:
      return "standard error";
    case FaultChannel::InputFile:
      return "input file '" + fault.fileName + "'";
    case FaultChannel::OutputFile:
      return "output file '" + fault.fileName + "'";
  }
  // Reached only for a channel value outside the five named ones, which a cast could produce.
  return "unknown channel";
}

}  // namespace

std::string FaultReport(const Fault& fault) {
  std::string report = "Zorvane: fault " + std::to_string(fault.number) + ", " +
                       std::string(FaultDescription(fault.number)) + ", on " + ChannelName(fault);
  // A platformError of 0 means none was given, so the reason line is left out. For example, fault
  // 29 on input file 'a.inp' with no errno yields the single line "Zorvane: fault 29, file not
  // found, on input file 'a.inp'".
  if (fault.platformError != 0) {
    report += "\nZorvane: reason given by the system: ";
    report += std::strerror(fault.platformError);
  }
  return report;
}
