/*
 * Builds the benchmark input as text: a job name line, a line with kFullRecords and the layout
 * flag, a fixed line of two energy settings, and then one line per Geometry record. Each record
 * line holds the record number, a quoted label, a position equal to the number, an energy, a
 * target count and the targets.
 */
#include "full_input.h"

#include <algorithm>

std::string FullGeometryRecords(std::size_t labelLength) {
  std::string text;
  for (int record = 1; record <= kFullRecords; ++record) {
    std::string label = "Geometry " + std::to_string(record);
    label.resize(std::max(label.size(), labelLength), '.');
    // Energies that differ from record to record, so that no two bars print alike.
    const int millionths = 123456 + record * 4099 % 800000;
    text += std::to_string(record) + " '" + label + "' " + std::to_string(record) + " -100." +
            std::to_string(millionths) + ' ' + std::to_string(kFullTargets);
    for (int target = 0; target < kFullTargets; ++target) {
      // Targets start at record + 1 and wrap within 1..kFullRecords, so record 1 lists 2, 3, ...,
      // 200, 1.
      text += ' ' + std::to_string(1 + (record + target) % kFullRecords);
    }
    text += '\n';
  }
  return text;
}

std::string FullInputFile(std::string_view jobName, int layoutFlag, std::size_t labelLength) {
  std::string text(jobName);
  text += '\n' + std::to_string(kFullRecords) + ' ' + std::to_string(layoutFlag) + '\n';
  text += "-100.0 627.51\n";
  return text + FullGeometryRecords(labelLength);
}
