#include "table_layouts.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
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

// The lines of every RowGroup. Past its end a line holds only blanks, so a join writes just
// what it adds instead of filling the rest of the line again.
struct LineTable {
  std::size_t linesPerGroup = 0;
  std::vector<TableLine> lines;
  std::vector<std::uint16_t> ends;  // no character at or past its end is other than a blank

  std::size_t Index(std::int32_t group, std::size_t line) const {
    return static_cast<std::size_t>(group - 1) * linesPerGroup + line;
  }

  std::string_view Text(std::size_t index) const {
    return lines[index].View().substr(0, ends[index]);
  }
};

// The line trimmed, joined with the pieces, cut at LineWidth.
void Append(LineTable& table, std::size_t index, std::initializer_list<std::string_view> pieces) {
  std::size_t at = TrimmedLength(table.Text(index));
  char* chars = table.lines[index].chars.data();
  for (std::string_view piece : pieces) {
    const std::size_t copied = std::min(piece.size(), LineWidth - at);
    std::copy_n(piece.data(), copied, chars + at);
    at += copied;
  }
  table.ends[index] = static_cast<std::uint16_t>(at);
}

// The line set to the pieces joined, cut at LineWidth and blank-filled.
void Set(LineTable& table, std::size_t index, std::initializer_list<std::string_view> pieces) {
  std::fill_n(table.lines[index].chars.begin(), table.ends[index], ' ');
  table.ends[index] = 0;
  Append(table, index, pieces);
}

// Links placed: every target of every positive count, a negative count adding none.
std::int32_t LinksPlaced(const Job& job) {
  std::int32_t links = 0;
  for (std::int32_t p = 1; p <= job.Neng; ++p) {
    links += std::max(job.At(p).Nlink, 0);
  }
  return links;
}

// Fills every line of every RowGroup. RowGroup g carries the bar of position g and link
// number g, where there are such; nothing else ties a bar to the link beside it.
LineTable BuildRowGroups(const Job& job, const LayoutTexts& texts) {
  const std::int32_t linksPlaced = LinksPlaced(job);
  // Negative counts lower Nrow without removing links, so the groups reach at least to the
  // last link placed.
  const std::int32_t groups = std::max({job.Nrow, job.Neng, linksPlaced, 0});
  const bool hasGapLine = !texts.gapLineStart.empty();

  LineTable table;
  table.linesPerGroup = hasGapLine ? 3 : 2;
  const std::size_t lineCount = static_cast<std::size_t>(groups) * table.linesPerGroup;
  table.lines.resize(lineCount);
  table.ends.assign(lineCount, 0);
  const std::vector<GeometryPieces> pieces = MakePieces(job);
  auto piecesAt = [&pieces](std::int32_t position) -> const GeometryPieces& {
    return pieces[static_cast<std::size_t>(position - 1)];
  };

  // Bar pass.
  for (std::int32_t i = 1; i <= job.Neng; ++i) {
    const GeometryPieces& bar = piecesAt(i);
    const std::string_view before = Commas(texts.energyColumnPerGeometry ? i : 1);
    const std::string_view after = Commas(texts.energyColumnPerGeometry ? job.Neng - i + 1 : 1);
    Set(table, table.Index(i, kLineA),
        {bar.labelField, ",", bar.leftEnd.Text(), before, bar.energy.Text(), after});
    Set(table, table.Index(i, kLineB),
        {bar.labelField, ",", bar.rightEnd.Text(), before, bar.energy.Text(), after});
    if (hasGapLine) Set(table, table.Index(i, kGapLine), {texts.gapLineStart});
  }

  // Barless groups: every group past the bars, so that each link placed has lines to go to.
  for (std::int32_t g = std::max(job.Neng, 0) + 1; g <= groups; ++g) {
    Set(table, table.Index(g, kLineA), {texts.barlessLine});
    Set(table, table.Index(g, kLineB), {texts.barlessLine});
    if (hasGapLine) Set(table, table.Index(g, kGapLine), {texts.gapLineStart});
  }

  // Link pass: positions in input order, each one's targets in the order listed.
  std::int32_t r = 0;
  for (std::int32_t p = 1; p <= job.Neng; ++p) {
    const Geometry& geometry = job.At(p);
    const GeometryPieces& source = piecesAt(p);
    assert(geometry.Nlink <= MaxLinks);
    for (std::int32_t k = 0; k < geometry.Nlink; ++k) {
      const std::int32_t t = geometry.Link[static_cast<std::size_t>(k)];
      assert(t >= 1 && t <= job.Neng);  // the reader admits only positions it has read
      const GeometryPieces& target = piecesAt(t);
      ++r;
      Append(table, table.Index(r, kLineA),
             {texts.linkLabelLead, source.labelField, "->", target.labelField, ",",
              source.rightEnd.Text(), ",", source.energy.Text()});
      Append(table, table.Index(r, kLineB),
             {texts.linkLabelLead, source.labelField, "->", target.labelField, ",",
              target.leftEnd.Text(), ",", target.energy.Text()});
      if (hasGapLine) Append(table, table.Index(r, kGapLine), {texts.gapLineLinkPiece});
    }
  }
  assert(r == linksPlaced);

  // Linkless groups.
  for (std::int32_t g = r + 1; g <= groups; ++g) {
    for (std::size_t line = 0; line < table.linesPerGroup; ++line) {
      Append(table, table.Index(g, line), {kLinklessPiece});
    }
  }
  return table;
}

// Write pass: the groups in order, the lines of each together and in their order.
void WriteRowGroups(const LineTable& table, const LayoutTexts& texts, LineChannel& file) {
  for (std::size_t first = 0; first < table.lines.size(); first += table.linesPerGroup) {
    for (std::size_t line = 0; line < table.linesPerGroup; ++line) {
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
