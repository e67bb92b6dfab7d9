/*
 * Gives every stage its console calls. Each console read runs through a fresh FreeFormRead, and a
 * nonzero status from it is thrown as a Fault. The endings the program chooses throw RunEnded with
 * status 0, and the caller catches them.
 */
#include "console.h"

#include "fault.h"

namespace {

// No console read is guarded: its fault ends the run.
void EndAtConsoleFault(Console& console, const FreeFormRead& read) {
  if (read.Status() == 0) return;
  // Only a read error carries the platform's errno. Other statuses, such as end of input, report
  // 0.
  int platformError = read.Status() == fault::kReadError ? console.input.PlatformError() : 0;
  throw Fault{read.Status(), FaultChannel::ConsoleInput, {}, platformError};
}

}  // namespace

Console MakeStandardConsole() {
  return Console{LineSource(0), MakeLineChannel(1, FaultChannel::ConsoleOutput),
                 MakeLineChannel(2, FaultChannel::StandardError)};
}

void ReadConsoleText(Console& console, std::span<char> item) {
  FreeFormRead read(console.input);
  read.Text(item);
  EndAtConsoleFault(console, read);
}

void Pause(Console& console, std::string_view message) {
  WriteFreeLine(console.output, {message});
  // The pause reads no items, but its status is still checked, so a failed console read here ends
  // the run.
  FreeFormRead read(console.input);
  EndAtConsoleFault(console, read);
}

void EndWithMessage(Console& console, std::string_view message) {
  WriteBareLine(console.error, message);
  throw RunEnded{0};
}

void EndSilently() {
  throw RunEnded{0};
}
