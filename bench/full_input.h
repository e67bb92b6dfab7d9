// The input the benchmarks read: Geometry records at the table's full capacity.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr int kFullRecords = 200;
inline constexpr int kFullTargets = 200;
inline constexpr std::size_t kWidestLabel = 80;

// kFullRecords records of kFullTargets targets each, one record per line. The labels read
// "Geometry <number>", filled out with dots to labelLength characters when that is longer.
std::string FullGeometryRecords(std::size_t labelLength = 0);

// A whole input file: the three job-setting records, then FullGeometryRecords(labelLength).
std::string FullInputFile(std::string_view jobName, int layoutFlag, std::size_t labelLength = 0);
