#include "program_runner.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

constexpr uid_t kNobody = 65534;

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

// The writing end of a pipe whose reading end is closed.
int ReaderlessPipe() {
  int ends[2];
  if (::pipe(ends) != 0) throw std::runtime_error("pipe failed");
  ::close(ends[0]);
  return ends[1];
}

// The reading end of a pipe that holds the bytes and whose writing end is closed.
int WriterlessPipe(const std::string& bytes) {
  int ends[2];
  if (::pipe(ends) != 0) throw std::runtime_error("pipe failed");
  // The bytes go in before the program starts, so they must fit the pipe's buffer.
  ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
  if (::write(ends[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("console input does not fit a pipe");
  }
  ::close(ends[1]);
  return ends[0];
}

// Far more than any address space limit of a run leaves room for.
constexpr std::uint64_t kEndlessLineBytes = std::uint64_t{4} << 30;

// Writes one line without a line end until the reader is gone, or until the line is so long
// that a program able to hold it all still comes to the end of its input.
void FeedEndlessLine(int fd) {
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  // The reader going away is the expected end: a broken pipe, not a signal.
  ::sigaction(SIGPIPE, &ignore, &previous);
  const std::string chunk(64 * 1024, 'x');
  for (std::uint64_t fed = 0; fed < kEndlessLineBytes;) {
    ssize_t written = ::write(fd, chunk.data(), chunk.size());
    if (written < 0 && errno != EINTR) break;
    if (written > 0) fed += static_cast<std::uint64_t>(written);
  }
  ::sigaction(SIGPIPE, &previous, nullptr);
  ::close(fd);
}

// 0 is no limit.
bool SetLimit(int resource, std::uint64_t bytes) {
  const rlimit limit{bytes, bytes};
  return bytes == 0 || ::setrlimit(resource, &limit) == 0;
}

// Makes the folder read-only for this process and the processes it starts, and for no other.
bool MountReadOnlyForThisProcess(const char* folder) {
  return ::unshare(CLONE_NEWNS) == 0 &&
         // Nothing mounted here may reach the namespace the tests run in.
         ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         ::mount(folder, folder, nullptr, MS_BIND, nullptr) == 0 &&
         ::mount(nullptr, folder, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

}  // namespace

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::string CrLf(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines)
    text += line + "\r\n";
  return text;
}

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zorvane_e2e_XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  // An unprivileged run must be able to create its table here.
  std::filesystem::permissions(path_, std::filesystem::perms::all);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TempFolder::Write(const std::string& name, const std::string& bytes) const {
  WriteBytes(path_ / name, bytes);
}

std::string TempFolder::Read(const std::string& name) const {
  return ReadFile(path_ / name);
}

bool TempFolder::Exists(const std::string& name) const {
  return std::filesystem::exists(path_ / name);
}

bool CanRunUnprivileged() {
  return ::geteuid() == 0;
}

bool CanMountReadOnly() {
  TempFolder folder;
  const std::string probe = (folder.path() / "probe").string();
  pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // Root may write anywhere a mount allows it to: only EROFS shows the mount took.
    bool readOnly = MountReadOnlyForThisProcess(folder.path().c_str()) &&
                    ::open(probe.c_str(), O_WRONLY | O_CREAT, 0644) < 0 && errno == EROFS;
    ::_exit(readOnly ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

ProgramRun RunProgramIn(const TempFolder& folder, const std::string& consoleInput,
                        RunSettings settings) {
  // The console's files live beside the folder, not in it, so the program cannot see them.
  const std::filesystem::path base = folder.path().string() + ".console";
  std::filesystem::create_directory(base);
  const std::filesystem::path in = base / "stdin", out = base / "stdout", err = base / "stderr";
  WriteBytes(in, consoleInput);

  int closedPipe[2] = {-1, -1};
  if (settings.output == StandardOutput::ClosedPipe) {
    if (::pipe(closedPipe) != 0) throw std::runtime_error("pipe failed");
    ::close(closedPipe[0]);
  }
  const int errorPipe = settings.error == StandardOutput::ClosedPipe ? ReaderlessPipe() : -1;
  const int inputPipe =
      settings.input == StandardInput::ClosedPipe ? WriterlessPipe(consoleInput) : -1;
  int endlessPipe[2] = {-1, -1};
  // The writing end must not stay open in the program, or it would never see its reader go.
  if (settings.input == StandardInput::EndlessLine && ::pipe2(endlessPipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }

  pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    int inFd = ::open(in.c_str(), O_RDONLY);
    int outFd = settings.output == StandardOutput::File
                    ? ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                : settings.output == StandardOutput::FullDevice ? ::open("/dev/full", O_WRONLY)
                                                                : closedPipe[1];
    int errFd = settings.error == StandardOutput::File
                    ? ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                : settings.error == StandardOutput::FullDevice ? ::open("/dev/full", O_WRONLY)
                                                               : errorPipe;
    if (settings.input == StandardInput::ClosedPipe) inFd = inputPipe;
    if (settings.input == StandardInput::Directory) inFd = ::open(base.c_str(), O_RDONLY);
    if (settings.input == StandardInput::EndlessLine) inFd = endlessPipe[0];
    if (inFd < 0 || outFd < 0 || errFd < 0) ::_exit(126);
    ::dup2(inFd, 0);
    ::dup2(outFd, 1);
    ::dup2(errFd, 2);
    if (settings.input == StandardInput::Closed) ::close(0);
    // Before the chdir, so that the current folder is the one on the read-only mount.
    if (settings.readOnlyFolder && !MountReadOnlyForThisProcess(folder.path().c_str())) {
      ::_exit(126);
    }
    if (::chdir(folder.path().c_str()) != 0) ::_exit(126);
    // Past the limit a write fails with EFBIG instead of raising the signal.
    if (settings.fileSizeLimit > 0) ::signal(SIGXFSZ, SIG_IGN);
    if (!SetLimit(RLIMIT_FSIZE, settings.fileSizeLimit) ||
        !SetLimit(RLIMIT_AS, settings.addressSpaceLimit)) {
      ::_exit(126);
    }
    if (settings.unprivileged && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(126);
    char* const argv[] = {const_cast<char*>("zorvane"), nullptr};
    char* const envp[] = {nullptr};
    ::execve(ZORVANE_BINARY, argv, envp);
    ::_exit(127);
  }
  if (closedPipe[1] >= 0) ::close(closedPipe[1]);
  if (errorPipe >= 0) ::close(errorPipe);
  if (inputPipe >= 0) ::close(inputPipe);
  if (endlessPipe[0] >= 0) {
    ::close(endlessPipe[0]);
    FeedEndlessLine(endlessPipe[1]);
  }
  int status = 0;
  ::waitpid(child, &status, 0);

  ProgramRun run;
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  std::error_code ignored;
  std::filesystem::remove_all(base, ignored);
  return run;
}
