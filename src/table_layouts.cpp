#include "table_layouts.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "job.h"
#include "text/fixed_text.h"
#include "text/line_writer.h"
#include "text/number_field.h"

namespace {

constexpr std::size_t LineWidth = 500;
using TableLine = FixedText<LineWidth>;

constexpr std::array<char, LineWidth> kCommaRun = [] {
  std::array<char, LineWidth> commas{};
  commas.fill(',');
  return commas;
}();

// A run of k commas; none for k below 1.
std::string_view Commas(std::int32_t k) {
  return {kCommaRun.data(), std::min(static_cast<std::size_t>(std::max(k, 0)), LineWidth)};
}

// 2*Pos and 2*Pos+1 in 32-bit two's complement: an extreme Pos wraps around instead of
// overflowing.
std::int32_t LeftEnd(std::int32_t pos) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(pos) * 2u);
}

std::int32_t RightEnd(std::int32_t pos) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(pos) * 2u + 1u);
}

// The texts that a Geometry's bar and every link touching it are made of, made once rather
// than once per line.
struct GeometryPieces {
  std::string_view labelField;  // the label blank-padded to LabWidth
  NumberField leftEnd;
  NumberField rightEnd;
  NumberField energy;
};

std::vector<GeometryPieces> MakePieces(const Job& job) {
  std::vector<GeometryPieces> pieces;
  pieces.reserve(static_cast<std::size_t>(std::max(job.Neng, 0)));
  for (std::int32_t i = 1; i <= job.Neng; ++i) {
    const Geometry& geometry = job.At(i);
    pieces.push_back({Prefix(geometry.Lab.View(), job.LabWidth),
                      PositionField(LeftEnd(geometry.Pos)), PositionField(RightEnd(geometry.Pos)),
                      EnergyField(geometry.Eng)});
  }
  return pieces;
}

// What a layout puts in the lines of its RowGroups. Which bar and which link share a group,
// and the phases that fill the groups, are the same for both layouts; only these texts differ.
struct LayoutTexts {
  // A bar's energy stands in an energy column of its own, or in the one energy column.
  bool energyColumnPerGeometry = false;
  std::string barlessLine;            // lines a and b of a RowGroup without a bar
  std::string_view linkLabelLead;     // before the source's label field in a link label
  std::string_view gapLineStart;      // what a bar or a barless group puts in the gap line;
                                      // empty when the layout has no gap line
  std::string_view gapLineLinkPiece;  // what a link adds to the gap line
  bool leftAdjustLineA = false;
  std::string separatorLine;  // written after every RowGroup; empty when there is none
};

// Both layouts close the link columns of a group without a link the same way.
constexpr std::string_view kLinklessPiece = ",,,";

LayoutTexts SingleColumnTexts() {
  return {.energyColumnPerGeometry = false,
          .barlessLine = "--,--,--,",
          .linkLabelLead = "  ",
          .gapLineStart = "--,--,--,",
          .gapLineLinkPiece = "--,--,--",
          .leftAdjustLineA = false,
          .separatorLine = {}};
}

LayoutTexts PerGeometryTexts(std::int32_t neng) {
  const std::string_view levelColumns = Commas(neng + 2);
  return {.energyColumnPerGeometry = true,
          .barlessLine = std::string(levelColumns),
          .linkLabelLead = {},
          .gapLineStart = {},
          .gapLineLinkPiece = {},
          .leftAdjustLineA = true,
          .separatorLine = JoinedWhole({levelColumns, ",,,"})};
}

constexpr std::size_t kLineA = 0;
constexpr std::size_t kLineB = 1;
constexpr std::size_t kGapLine = 2;

// The pieces a line is set to or has appended in one step; the unused ones stay empty.
using LinePieces = std::array<std::string_view, 8>;

std::size_t Length(const LinePieces& pieces) {
  std::size_t length = 0;
  for (std::string_view piece : pieces)
    length += piece.size();
  return length;
}

// Line a (with the bar's left end) or line b (its right end) of the bar of position i.
LinePieces BarLine(const Job& job, const LayoutTexts& texts, std::int32_t i,
                   const GeometryPieces& bar, const NumberField& end) {
  const std::string_view before = Commas(texts.energyColumnPerGeometry ? i : 1);
  const std::string_view after = Commas(texts.energyColumnPerGeometry ? job.Neng - i + 1 : 1);
  return {bar.labelField, ",", end.Text(), before, bar.energy.Text(), after};
}

// What a link appends to line a (from the source's right end) or line b (to the target's left
// end).
LinePieces LinkLine(const LayoutTexts& texts, const GeometryPieces& source,
                    const GeometryPieces& target, const NumberField& end,
                    const NumberField& energy) {
  return {texts.linkLabelLead, source.labelField, "->", target.labelField, ",", end.Text(), ",",
          energy.Text()};
}

// Every link placed, in the order of the link pass: positions in input order, each one's
// targets in the order listed, a count below 1 giving none.
template <typename PerLink>
void ForEachLink(const Job& job, PerLink perLink) {
  for (std::int32_t p = 1; p <= job.Neng; ++p) {
    const Geometry& geometry = job.At(p);
    assert(geometry.Nlink <= MaxLinks);
    for (std::int32_t k = 0; k < geometry.Nlink; ++k) {
      const std::int32_t t = geometry.Link[static_cast<std::size_t>(k)];
      assert(t >= 1 && t <= job.Neng);  // the reader admits only positions it has read
      perLink(p, t);
    }
  }
}

// Links placed: every target of every positive count, a negative count adding none.
std::int32_t LinksPlaced(const Job& job) {
  std::int32_t links = 0;
  for (std::int32_t p = 1; p <= job.Neng; ++p) {
    links += std::max(job.At(p).Nlink, 0);
  }
  return links;
}

// How long each line of the table can grow: every step cut at LineWidth, as the table's own
// steps are, and nothing taken off by the trimming before a join.
struct LineSizes {
  std::vector<std::size_t> sizes;
};

void Set(LineSizes& lines, std::size_t index, const LinePieces& pieces) {
  lines.sizes[index] = std::min(LineWidth, Length(pieces));
}

void Append(LineSizes& lines, std::size_t index, const LinePieces& pieces) {
  lines.sizes[index] = std::min(LineWidth, lines.sizes[index] + Length(pieces));
}

// The lines of every RowGroup, one after another, each in a slot of the size LineSizes found
// for it: the table takes little more memory than the lines it holds, and so is filled and
// written without waiting on fresh memory. Nothing at or past a line's end is ever read, so
// the slots need no blank filling.
struct LineTable {
  std::unique_ptr<char[]> chars;
  std::vector<std::size_t> starts;  // line i's slot is [starts[i], starts[i + 1])
  std::vector<std::uint16_t> ends;

  std::string_view Text(std::size_t index) const {
    return {chars.get() + starts[index], ends[index]};
  }
};

LineTable MakeLineTable(LineSizes lines) {
  LineTable table;
  table.ends.assign(lines.sizes.size(), 0);
  table.starts = std::move(lines.sizes);
  std::size_t total = 0;
  for (std::size_t& start : table.starts)
    total += std::exchange(start, total);
  table.starts.push_back(total);
  table.chars = std::make_unique_for_overwrite<char[]>(total);
  return table;
}

// The line trimmed, joined with the pieces, cut at LineWidth.
void Append(LineTable& table, std::size_t index, const LinePieces& pieces) {
  std::size_t at = TrimmedLength(table.Text(index));
  char* slot = table.chars.get() + table.starts[index];
  const std::size_t slotSize = table.starts[index + 1] - table.starts[index];
  for (std::string_view piece : pieces) {
    const std::size_t copied = std::min(piece.size(), slotSize - at);
    assert(copied == std::min(piece.size(), LineWidth - at));  // the slot holds the whole line
    std::copy_n(piece.data(), copied, slot + at);
    at += copied;
  }
  table.ends[index] = static_cast<std::uint16_t>(at);
}

// The line set to the pieces joined, cut at LineWidth.
void Set(LineTable& table, std::size_t index, const LinePieces& pieces) {
  table.ends[index] = 0;
  Append(table, index, pieces);
}

std::size_t LinesPerGroup(const LayoutTexts& texts) {
  return texts.gapLineStart.empty() ? 2 : 3;
}

// The phases that fill every line of every RowGroup, run over LineSizes to size the lines and
// then over the LineTable to fill them. RowGroup g carries the bar of position g and link
// number g, where there are such; nothing else ties a bar to the link beside it.
template <typename Lines>
void FillRowGroups(const Job& job, const LayoutTexts& texts,
                   const std::vector<GeometryPieces>& pieces, std::int32_t groups, Lines& lines) {
  const bool hasGapLine = !texts.gapLineStart.empty();
  const std::size_t linesPerGroup = LinesPerGroup(texts);
  auto index = [linesPerGroup](std::int32_t group, std::size_t line) {
    return static_cast<std::size_t>(group - 1) * linesPerGroup + line;
  };
  auto piecesAt = [&pieces](std::int32_t position) -> const GeometryPieces& {
    return pieces[static_cast<std::size_t>(position - 1)];
  };

  // Bar pass.
  for (std::int32_t i = 1; i <= job.Neng; ++i) {
    const GeometryPieces& bar = piecesAt(i);
    Set(lines, index(i, kLineA), BarLine(job, texts, i, bar, bar.leftEnd));
    Set(lines, index(i, kLineB), BarLine(job, texts, i, bar, bar.rightEnd));
    if (hasGapLine) Set(lines, index(i, kGapLine), {texts.gapLineStart});
  }

  // Barless groups: every group past the bars, so that each link placed has lines to go to.
  for (std::int32_t g = std::max(job.Neng, 0) + 1; g <= groups; ++g) {
    Set(lines, index(g, kLineA), {texts.barlessLine});
    Set(lines, index(g, kLineB), {texts.barlessLine});
    if (hasGapLine) Set(lines, index(g, kGapLine), {texts.gapLineStart});
  }

  // Link pass.
  std::int32_t r = 0;
  ForEachLink(job, [&](std::int32_t p, std::int32_t t) {
    const GeometryPieces& source = piecesAt(p);
    const GeometryPieces& target = piecesAt(t);
    ++r;
    Append(lines, index(r, kLineA),
           LinkLine(texts, source, target, source.rightEnd, source.energy));
    Append(lines, index(r, kLineB), LinkLine(texts, source, target, target.leftEnd, target.energy));
    if (hasGapLine) Append(lines, index(r, kGapLine), {texts.gapLineLinkPiece});
  });
  assert(r == LinksPlaced(job));

  // Linkless groups.
  for (std::int32_t g = r + 1; g <= groups; ++g) {
    for (std::size_t line = 0; line < linesPerGroup; ++line) {
      Append(lines, index(g, line), {kLinklessPiece});
    }
  }
}

LineTable BuildRowGroups(const Job& job, const LayoutTexts& texts) {
  // Negative counts lower Nrow without removing links, so the groups reach at least to the
  // last link placed.
  const std::int32_t groups = std::max({job.Nrow, job.Neng, LinksPlaced(job), 0});
  const std::vector<GeometryPieces> pieces = MakePieces(job);
  LineSizes sizes{
      std::vector<std::size_t>(static_cast<std::size_t>(groups) * LinesPerGroup(texts))};
  FillRowGroups(job, texts, pieces, groups, sizes);
  LineTable table = MakeLineTable(std::move(sizes));
  FillRowGroups(job, texts, pieces, groups, table);
  return table;
}

// Write pass: the groups in order, the lines of each together and in their order.
void WriteRowGroups(const LineTable& table, const LayoutTexts& texts, LineChannel& file) {
  const std::size_t linesPerGroup = LinesPerGroup(texts);
  for (std::size_t first = 0; first < table.ends.size(); first += linesPerGroup) {
    for (std::size_t line = 0; line < linesPerGroup; ++line) {
      const std::string_view text = table.Text(first + line);
      const bool leftAdjust = line == kLineA && texts.leftAdjustLineA;
      WritePlainLine(file, leftAdjust ? TrimmedLeftAdjusted(text) : Trimmed(text));
    }
    if (!texts.separatorLine.empty()) WritePlainLine(file, texts.separatorLine);
  }
}

void WriteSingleColumnHeader(LineChannel& file) {
  WriteFreeLine(file, {"Lab,Pos,Eng,Lab,Pos,Adj"});
  for (int k = 0; k < 4; ++k) {
    WriteFreeLine(file, {"--,--,--,--,--,--"});
  }
}

// One entry and its comma more in a header part, which is cut at LineWidth. The part is
// trimmed before each join, so an entry cut after a blank loses that blank to the next one.
void AddHeaderEntry(TableLine& part, std::string_view entry) {
  Joined(part, {Trimmed(part.View()), entry, ","});
}

void WriteHeaderPart(LineChannel& file, const TableLine& part) {
  WriteBareLine(file, JoinedWhole({"Lab,Pos,", Trimmed(part.View()), "Lab,Pos,Adj"}));
}

void WritePerGeometryHeader(const Job& job, LineChannel& file) {
  TableLine names;
  for (std::int32_t i = 1; i <= job.Neng; ++i) {
    AddHeaderEntry(names, Trimmed(job.At(i).Lab.View()));
  }
  WriteHeaderPart(file, names);

  TableLine energies;
  for (std::int32_t i = 1; i <= job.Neng; ++i) {
    AddHeaderEntry(energies, TrimmedLeftAdjusted(ShortEnergyField(job.At(i).Eng).Text()));
  }
  WriteHeaderPart(file, energies);

  const std::string commas = JoinedWhole({Commas(job.Neng + 2), ",,,"});
  for (int k = 0; k < 4; ++k) {
    WriteFreeLine(file, {commas});
  }
}

}  // namespace

void BuildTable(const Job& job, TableLayout layout, LineChannel& file) {
  // The reader keeps these within the table's capacities.
  assert(job.Neng <= MaxGeometries);
  assert(job.LabWidth >= 0 && job.LabWidth <= static_cast<std::int32_t>(NameCapacity));

  const bool singleColumn = layout == TableLayout::SingleColumn;
  if (singleColumn) {
    WriteSingleColumnHeader(file);
  } else {
    WritePerGeometryHeader(job, file);
  }
  const LayoutTexts texts = singleColumn ? SingleColumnTexts() : PerGeometryTexts(job.Neng);
  const LineTable table = BuildRowGroups(job, texts);
  WriteRowGroups(table, texts, file);
}
