#include "table_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "fault.h"
#include "job.h"
#include "table_layouts.h"
#include "text/fixed_text.h"
#include "text/line_writer.h"

namespace {

// Closes the file if the run ends while it is open.
struct CloseOnUnwind {
  int& fd;
  ~CloseOnUnwind() {
    if (fd >= 0) ::close(fd);
  }
};

int OpenFaultNumber(int platformError) {
  switch (platformError) {
    case ENOENT:
    case ENOTDIR:
      return fault::kFileNotFound;
    case ENXIO:
    case ENODEV:
      return fault::kNoSuchDevice;
    case ENAMETOOLONG:
    case EINVAL:
      return fault::kBadFileName;
    default:
      return fault::kOpenFailure;
  }
}

[[noreturn]] void OpenFailed(const std::string& name, int platformError) {
  int number = OpenFaultNumber(platformError);
  // The fault number says it all except for the open failures that have no number of their own.
  int reason = number == fault::kOpenFailure ? platformError : 0;
  throw Fault{number, FaultChannel::OutputFile, name, reason};
}

// Reading and writing, created when missing and never truncated here; reading alone when the
// file may only be read, so that the first write is refused and the old content stays.
LineChannel OpenForTable(const std::string& name) {
  // A NUL would silently shorten the path to another file's name.
  if (name.find('\0') != std::string::npos) {
    throw Fault{fault::kBadFileName, FaultChannel::OutputFile, name, 0};
  }
  int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd >= 0) return MakeLineChannel(fd, FaultChannel::OutputFile, name);
  int writeError = errno;
  if (writeError != EACCES && writeError != EPERM && writeError != EROFS) {
    OpenFailed(name, writeError);
  }
  fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) return MakeLineChannel(fd, FaultChannel::OutputFile, name, /*readOnly=*/true);
  throw Fault{fault::kAccessDenied, FaultChannel::OutputFile, name, 0};
}

// Removes what an earlier file of the name held beyond the lines now written.
void CutAtCurrentPosition(const LineChannel& file) {
  struct stat status {};
  if (::fstat(file.fd, &status) != 0) {
    throw Fault{fault::kWriteError, FaultChannel::OutputFile, file.fileName, errno};
  }
  if (!S_ISREG(status.st_mode)) return;  // a device or FIFO keeps no old content
  off_t end = ::lseek(file.fd, 0, SEEK_CUR);
  if (end < 0 || ::ftruncate(file.fd, end) != 0) {
    throw Fault{fault::kWriteError, FaultChannel::OutputFile, file.fileName, errno};
  }
}

}  // namespace

std::string OutputFileName(const Job& job) {
  return JoinedWhole({TrimmedLeftAdjusted(job.JobName.View()), "_VRN.dat"});
}

void WriteTable(const Job& job) {
  LineChannel file = OpenForTable(OutputFileName(job));
  CloseOnUnwind closer{file.fd};
  WriteFreeLine(file, {});
  CutAtCurrentPosition(file);
  BuildTable(job, job.LayoutFlag == 1 ? TableLayout::SingleColumn : TableLayout::PerGeometry, file);
  if (::close(std::exchange(file.fd, -1)) != 0) {
    throw Fault{fault::kWriteError, FaultChannel::OutputFile, file.fileName, errno};
  }
}
