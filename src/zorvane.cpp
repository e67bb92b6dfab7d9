// Zorvane: from a reaction energy profile description to a table a spreadsheet charts.
#include "console.h"
#include "run.h"

int main() {
  Console console = MakeStandardConsole();
  return RunProgram(console);
}
