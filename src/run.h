// The run from banner to ending: the stages in order, and the one place every ending is caught.
#pragma once

struct Console;
struct InputFile;

// The whole run, as main starts it. Returns the exit status.
int RunProgram(Console& console);

// The run from the reading of an opened input file to its end. Returns the exit status.
int RunWithInputFile(Console& console, InputFile& input);
