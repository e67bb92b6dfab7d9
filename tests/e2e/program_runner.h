// Runs the built program in a folder of its own, with a given console input, and collects
// what it wrote.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

struct ProgramRun {
  std::string out;
  std::string err;
  int exitStatus = -1;  // -1 when the program did not exit by itself
  int signal = 0;       // the signal that ended it, 0 when none did
};

enum class StandardOutput { File, FullDevice, ClosedPipe };

// Where the console input comes from: a file, a pipe that holds it and whose writing end has
// closed, no descriptor at all, a directory (which cannot be read), or a pipe that the runner
// keeps filling with one line without a line end until the program stops reading it.
enum class StandardInput { File, ClosedPipe, Closed, Directory, EndlessLine };

struct RunSettings {
  StandardOutput output = StandardOutput::File;
  bool unprivileged = false;  // run as an ordinary user, so that file permissions apply
  StandardInput input = StandardInput::File;
  StandardOutput error = StandardOutput::File;
  std::uint64_t fileSizeLimit = 0;      // the most bytes the program may write to a file; 0: none
  std::uint64_t addressSpaceLimit = 0;  // the most bytes of memory it may map; 0: no limit
  // The folder on a read-only file system that only the program sees: a bind mount of the
  // folder onto itself, remounted read-only in a mount namespace of the program's own.
  bool readOnlyFolder = false;
};

// A fresh temporary folder, removed with everything in it when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

ProgramRun RunProgramIn(const TempFolder& folder, const std::string& consoleInput,
                        RunSettings settings = {});

// Whether a child can drop to an ordinary user here (it can when the tests run as root).
bool CanRunUnprivileged();

// Whether a child can have a folder read-only in a mount namespace of its own (as root, where
// namespaces are allowed).
bool CanMountReadOnly();

// The file's bytes, or an empty text when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// Lines joined with CR LF after each.
std::string CrLf(std::initializer_list<std::string> lines);
