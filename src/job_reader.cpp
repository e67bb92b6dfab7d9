/*
 * Reads the three job-setting records and then Neng Geometry records from the input file into a
 * Job. Each energy is converted and each label left-adjusted as the records are read. Link counts
 * are summed into Nrow, and LabWidth tracks the longest trimmed label. A failed or unfitting
 * record is reported at the console, waits for a key, and then ends the run silently with status
 * 0.
 */
#include "job_reader.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "console.h"
#include "input_dialogue.h"
#include "job.h"
#include "text/fixed_text.h"
#include "text/free_form_reader.h"
#include "text/line_writer.h"

namespace {

[[noreturn]] void JobSettingError(Console& console) {
  WriteFreeLine(console.output, {">>>>ERROR !!! Read Job Setting Error !"});
  Pause(console, ">>>>Any Key to Exit...");
  EndSilently();
}

[[noreturn]] void GeometryError(Console& console, std::int32_t position) {
  WriteFreeLine(console.output, {">>>>ERROR !!! Read Geometry Error ! Geometry", position});
  Pause(console, ">>Any Key to Exit...");
  EndSilently();
}

bool ReadJobSettings(LineSource& source, Job& job) {
  FreeFormRead name(source);
  name.Text(job.JobName.Span());
  FreeFormRead counts(source);
  counts.Integer(job.Neng);
  counts.Integer(job.LayoutFlag);
  FreeFormRead energies(source);
  energies.Float(job.Eref);
  energies.Float(job.Efac);
  // All three reads are made before any status is checked. A zero or negative Neng passes this
  // test and leads to no Geometry reads.
  bool read = name.Status() == 0 && counts.Status() == 0 && energies.Status() == 0;
  // The Geometry table has room for MaxGeometries records and no more.
  return read && job.Neng <= MaxGeometries;
}

// One record into the given position. False when the read fails or the record does not fit
// the table: a Num other than its position, a count beyond MaxLinks, a target outside 1..Neng.
bool ReadGeometry(LineSource& source, std::int32_t position, Job& job) {
  Geometry& geometry = job.Geometries[static_cast<std::size_t>(position - 1)];
  std::int32_t num = 0;
  std::int32_t nlink = 0;
  FreeFormRead read(source);
  read.Integer(num);
  read.Text(geometry.Lab.Span());
  read.Integer(geometry.Pos);
  read.Float(geometry.Eng);
  read.Integer(nlink);
  // A count in -MaxLinks..-1 passes this test.
  if (read.Status() != 0 || num != position || nlink > MaxLinks || nlink < -MaxLinks) return false;
  // std::max turns a negative count into an empty span instead of a huge size_t extent.
  std::span<std::int32_t> targets(geometry.Link.data(),
                                  static_cast<std::size_t>(std::max(nlink, 0)));
  if (read.Integers(targets) != 0) return false;
  // Targets are checked against Neng, not against the records read so far, so a record may name a
  // position whose record comes later in the file.
  bool targetsInTable = std::all_of(targets.begin(), targets.end(),
                                    [&](std::int32_t t) { return t >= 1 && t <= job.Neng; });
  if (!targetsInTable) return false;
  geometry.Nlink = nlink;
  return true;
}

}  // namespace

double ConvertedEnergy(double energy, double eref, double efac) {
  // The subtraction and the product stay in long double. For example, energy -100.127555, eref
  // -100.0 and efac 627.51 give -0.127555 * 627.51, about -80.042.
  long double shifted = static_cast<long double>(energy) - static_cast<long double>(eref);
  return static_cast<double>(shifted * static_cast<long double>(efac));
}

void ReadJob(Console& console, InputFile& input, Job& job) {
  WriteFreeLine(console.output, {});
  WriteFreeLine(console.output, {">>Reading Input File..."});
  if (!ReadJobSettings(input.source, job)) JobSettingError(console);
  // Reset before the loop, because it only adds to them.
  job.Nrow = 0;
  job.LabWidth = 0;
  for (std::int32_t position = 1; position <= job.Neng; ++position) {
    if (!ReadGeometry(input.source, position, job)) GeometryError(console, position);
    Geometry& geometry = job.Geometries[static_cast<std::size_t>(position - 1)];
    // The conversion is applied only after the record passed every check. Left-adjusting comes
    // before the width is measured, so LabWidth counts the adjusted label.
    geometry.Eng = ConvertedEnergy(geometry.Eng, job.Eref, job.Efac);
    geometry.Lab = LeftAdjusted(geometry.Lab);
    job.Nrow += geometry.Nlink;
    job.LabWidth =
        std::max(job.LabWidth, static_cast<std::int32_t>(TrimmedLength(geometry.Lab.View())));
  }
}
