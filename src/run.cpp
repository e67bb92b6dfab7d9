#include "run.h"

#include <cfenv>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "console.h"
#include "fault.h"
#include "input_dialogue.h"
#include "job.h"
#include "job_reader.h"
#include "table_file.h"
#include "text/fixed_text.h"
#include "text/line_writer.h"

#if defined(__x86_64__) || defined(__i386__)
#include <fpu_control.h>
#endif

namespace {

// Round to nearest, no traps, and x87 intermediates with a 64-bit significand: the energy
// conversion is done in that precision and rounded once when stored.
void SetFloatingPointBehaviour() {
  std::fesetround(FE_TONEAREST);
  std::feclearexcept(FE_ALL_EXCEPT);
#if defined(__x86_64__) || defined(__i386__)
  fpu_control_t control = _FPU_DEFAULT;
  control = static_cast<fpu_control_t>((control & ~_FPU_EXTENDED & ~_FPU_RC_ZERO) | _FPU_EXTENDED |
                                       _FPU_RC_NEAREST | _FPU_MASK_IM | _FPU_MASK_DM |
                                       _FPU_MASK_ZM | _FPU_MASK_OM | _FPU_MASK_UM | _FPU_MASK_PM);
  _FPU_SETCW(control);
#endif
}

void WriteBanner(Console& console) {
  WriteFreeLine(console.output, {">>>>>>>>>>>>>>>>Program Zorvane Running<<<<<<<<<<<<<<<<"});
  WriteFreeLine(console.output, {">>>>>>>>>>>>>>>>Reaction Energy Profile<<<<<<<<<<<<<<<<"});
  WriteFreeLine(console.output, {">>>>>>>>>>>>>>>>  2015-07-15 10:36:02  <<<<<<<<<<<<<<<<"});
  WriteFreeLine(console.output, {});
}

void ShowSummary(Console& console, const Job& job, std::string_view inputFileName) {
  WriteFreeLine(console.output, {});
  WriteFreeLine(console.output, {">>>>Neng = ", job.Neng});
  WriteFreeLine(console.output, {">>>>Nrow = ", job.Nrow});
  WriteFreeLine(console.output, {});
  WriteFreeLine(console.output, {">>Input  File Readin."});
  WriteFreeLine(console.output, {">>Input  File is       .\\", inputFileName});
  WriteFreeLine(console.output, {">>Output File Will Be  .\\", OutputFileName(job)});
}

void ConfirmRun(Console& console) {
  WriteFreeLine(console.output, {});
  WriteFreeLine(console.output, {">>Run File Now ? Y/N"});
  FixedText<1> answer;
  ReadConsoleText(console, answer.Span());
  if (answer.chars[0] == 'N' || answer.chars[0] == 'n') EndWithMessage(console, kNormalExitMessage);
}

[[noreturn]] void CloseRun(Console& console) {
  WriteFreeLine(console.output, {">>Zorvane Achieved."});
  WriteFreeLine(console.output, {});
  WriteFreeLine(console.output, {">>Normal Termination of Program Zorvane."});
  WriteFreeLine(console.output, {});
  Pause(console, ">>Any Key to Exit...");
  EndSilently();
}

[[noreturn]] void RunStagesAfterDialogue(Console& console, InputFile& input) {
  // Too large for the stack of a fuzzing thread, and read by every later stage.
  auto job = std::make_unique<Job>();
  ReadJob(console, input, *job);
  ShowSummary(console, *job, input.name);
  CloseInputFile(input);
  ConfirmRun(console);
  WriteTable(*job);
  CloseRun(console);
}

void ReportFault(Console& console, const Fault& fault) {
  std::istringstream lines(FaultReport(fault));
  std::string line;
  try {
    while (std::getline(lines, line))
      WriteBareLine(console.error, line);
  } catch (const Fault&) {
    // Standard error itself is gone: the exit status still tells the fault.
  }
}

// Every ending comes back here, so that main and any other caller get the exit status; the
// open files close as the stages unwind.
int Guarded(Console& console, const std::function<void()>& run) {
  SetFloatingPointBehaviour();
  try {
    run();
  } catch (const RunEnded& ended) {
    return ended.exitStatus;
  } catch (const Fault& fault) {
    ReportFault(console, fault);
    return fault.number;
  }
  return 0;
}

}  // namespace

int RunProgram(Console& console) {
  return Guarded(console, [&] {
    WriteBanner(console);
    InputFile input = AskInputFile(console);
    RunStagesAfterDialogue(console, input);
  });
}

int RunWithInputFile(Console& console, InputFile& input) {
  return Guarded(console, [&] { RunStagesAfterDialogue(console, input); });
}
