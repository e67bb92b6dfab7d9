// Whole lines onto the console, standard error and the output file: laid out, ended with
// CR LF and handed to the channel at once, one write per line.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "fault.h"

struct LineChannel {
  int fd = -1;
  FaultChannel kind = FaultChannel::ConsoleOutput;
  std::string fileName;   // named in a fault report
  bool readOnly = false;  // opened for reading alone: every write is refused before it starts
  std::string line;       // the line being laid out, reused so lines cost no allocation
};

LineChannel MakeLineChannel(int fd, FaultChannel kind, std::string fileName = {},
                            bool readOnly = false);

// An item of a free-form line: a text, written as it stands, or a 32-bit whole number.
struct FreeItem {
  FreeItem(std::string_view value) : text(value) {}
  FreeItem(const char* value) : text(value) {}
  FreeItem(const std::string& value) : text(value) {}
  FreeItem(std::int32_t value) : number(value), isNumber(true) {}

  std::string_view text;
  std::int32_t number = 0;
  bool isNumber = false;
};

inline constexpr std::size_t kFreeLineWidth = 80;

// Items laid out one after another, a blank before a text that starts a line, no line longer
// than kFreeLineWidth; no items give a line of one blank.
void WriteFreeLine(LineChannel& channel, std::initializer_list<FreeItem> items);

// One blank, then the text, whole.
void WritePlainLine(LineChannel& channel, std::string_view text);

// The text alone, whole.
void WriteBareLine(LineChannel& channel, std::string_view text);
