// What the input file describes: the job settings and the table of Geometry records.
#pragma once

#include <array>
#include <cstdint>

#include "text/fixed_text.h"

inline constexpr int MaxGeometries = 200;
inline constexpr int MaxLinks = 200;
inline constexpr std::size_t NameCapacity = 80;

struct Geometry {
  FixedText<NameCapacity> Lab;  // left-adjusted once read
  std::int32_t Pos = 0;
  double Eng = 0.0;  // converted once read
  std::int32_t Nlink = 0;
  std::array<std::int32_t, MaxLinks> Link{};  // positions 1..Neng of the targets
};

struct Job {
  FixedText<NameCapacity> JobName;
  std::int32_t Neng = 0;
  std::int32_t LayoutFlag = 0;
  double Eref = 0.0;
  double Efac = 0.0;
  std::array<Geometry, MaxGeometries> Geometries;  // position i is Geometries[i - 1]
  std::int32_t Nrow = 0;                           // the sum of the link counts as read
  std::int32_t LabWidth = 0;                       // the longest trimmed label

  const Geometry& At(std::int32_t position) const {
    return Geometries[static_cast<std::size_t>(position - 1)];
  }
};
