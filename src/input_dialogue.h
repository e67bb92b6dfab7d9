// Asking at the console for the input file and opening it.
#pragma once

#include <string>

#include "text/free_form_reader.h"

struct Console;

// The open input file and the name it was opened by; closed when it goes out of scope.
struct InputFile {
  InputFile(int descriptor, std::string fileName);
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&&) = delete;
  ~InputFile();

  int fd = -1;
  std::string name;
  LineSource source;
};

// Asks until an input file opens; ends the run when the typed name asks to exit.
InputFile AskInputFile(Console& console);

// Opens an existing, readable, regular file; -1 when that is not so.
int OpenExistingFile(const std::string& name);

// Closing the input file: a failure ends the run.
void CloseInputFile(InputFile& input);
