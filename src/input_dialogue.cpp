#include "input_dialogue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "console.h"
#include "text/fixed_text.h"

InputFile::InputFile(int descriptor, std::string fileName)
    : fd(descriptor), name(std::move(fileName)), source(descriptor) {}

InputFile::InputFile(InputFile&& other) noexcept
    : fd(std::exchange(other.fd, -1)),
      name(std::move(other.name)),
      source(std::move(other.source)) {}

InputFile::~InputFile() {
  if (fd >= 0) ::close(fd);
}

int OpenExistingFile(const std::string& name) {
  // A NUL would silently shorten the path to another file's name.
  if (name.find('\0') != std::string::npos) return -1;
  // Non-blocking, so that a FIFO of that name cannot hang the dialogue; it is refused below.
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, 0);
  return fd;
}

void CloseInputFile(InputFile& input) {
  int fd = std::exchange(input.fd, -1);
  if (::close(fd) != 0) {
    throw Fault{fault::kReadError, FaultChannel::InputFile, input.name, errno};
  }
}

namespace {

void ReadTypedName(Console& console, FixedText<80>& typedName) {
  ReadConsoleText(console, typedName.Span());
  if (Contains(typedName.View(), "exit") || Contains(typedName.View(), "Exit")) {
    EndWithMessage(console, kNormalExitMessage);
  }
}

}  // namespace

InputFile AskInputFile(Console& console) {
  // Starts blank: a first answer without a value then looks for ".inp".
  FixedText<80> typedName;
  WriteFreeLine(console.output, {">>Type Input File Name (*.inp/Exit):"});
  ReadTypedName(console, typedName);
  while (true) {
    std::string name = JoinedWhole({TrimmedLeftAdjusted(typedName.View()), ".inp"});
    int fd = OpenExistingFile(name);
    if (fd >= 0) return InputFile(fd, name);
    WriteFreeLine(console.output, {JoinedWhole({">>Input File  .\\", name, "  NOT Exist !"})});
    WriteFreeLine(console.output, {">>Revise Input File Name (*.inp/Exit):"});
    ReadTypedName(console, typedName);
  }
}
