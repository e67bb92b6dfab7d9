// The console every stage talks through, and the ways a run ends.
#pragma once

#include <span>
#include <string_view>

#include "text/free_form_reader.h"
#include "text/line_writer.h"

struct Console {
  LineSource input;
  LineChannel output;
  LineChannel error;
};

// The console on the process's standard input, output and error.
Console MakeStandardConsole();

// Thrown by the endings the program decides; carries the exit status.
struct RunEnded {
  int exitStatus = 0;
};

// Writes the message, then waits for one whole console line and drops it.
void Pause(Console& console, std::string_view message);
[[noreturn]] void EndWithMessage(Console& console, std::string_view message);
[[noreturn]] void EndSilently();

// One console read of a text item; a fault of the read ends the run.
void ReadConsoleText(Console& console, std::span<char> item);

inline constexpr std::string_view kNormalExitMessage = ">>Normal Exit of Program Zorvane.";
