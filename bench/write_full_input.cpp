// Writes the full-capacity input file, so that the real program can be run on the same input
// as the benchmarks: write_full_input <file> <job name> <layout flag> [widest].
// With "widest" every label is filled out to the longest a label can be.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string_view>

#include "full_input.h"

int main(int argc, char** argv) {
  const bool widest = argc == 5 && std::string_view(argv[4]) == "widest";
  if (argc != 4 && !widest) {
    std::cerr << "usage: write_full_input <file> <job name> <layout flag> [widest]\n";
    return 2;
  }
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file << FullInputFile(argv[2], std::atoi(argv[3]), widest ? kWidestLabel : 0);
  file.close();
  if (!file) {
    std::cerr << "write_full_input: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
