// Running another program: LAMMPS and mpirun relaxing a product, Python drawing a plot.
//
// A program is found on PATH as an absolute path, never in the folder the user happens to be in; it is
// started without a shell, in a process group of its own (so that it and everything it starts can be
// stopped at once), with its standard input from /dev/null and its output where the caller wants it; it is
// followed, stopped (SIGTERM to the group, SIGKILL after a grace period) and reaped on every path, and it
// ends with this process when this process is killed. Its files live in a private temporary folder that is
// registered with the interrupt handler (see FilesInFlight.h) together with the program's group while it
// runs, and removed on every path; a folder that a killed run could not remove is named for that run, and
// the next run removes it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Error.h"
#include "platform/FilesInFlight.h"

namespace quarnel {

// A program that cannot be started, or a private folder or one of its files that cannot be made, written or
// read; the text names it and gives the system's reason.
class ProgramError : public Error {
 public:
  using Error::Error;
};

// Whether `path` is a regular file this process may execute.
bool IsExecutableFile(const std::string& path);

// The first executable regular file called `name` in the folders of `path` (a PATH value), as an absolute
// path; empty when there is none. Empty and relative entries are passed over: they name the folder the
// user is in, which is not the one the program runs in. A `name` with a '/' is not looked for: it is
// itself the answer when it is absolute and executable.
std::string FindOnPath(std::string_view name, std::string_view path);
// The folders programs are looked for in: $PATH, or /usr/local/bin:/usr/bin:/bin when PATH is not set.
std::string SearchPath();
// FindOnPath in SearchPath().
std::string FindOnPath(std::string_view name);

// This process's environment with each NAME=VALUE of `settings` in place of the NAME it had, if any, and
// without each NAME of `settings` given without a value.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings);

// "PID-START-SPACE" of a live process: its number, its start time (in clock ticks after the machine's boot)
// and its pid namespace, which together name it among every process of the machine's life; none once it is
// gone (or when /proc cannot tell).
std::optional<std::string> OwnerTag(pid_t pid);

// Removes each folder under $TMPDIR (or /tmp) named `prefix` PID-START-SPACE- and six characters whose owner,
// in this pid namespace, is gone: folders left by a run killed beyond any handler (SIGKILL, a power cut).
// A folder of a live run, of another user, of another namespace, a link or a file of the name, and any
// other name are left alone.
void RemoveFoldersLeftBehind(std::string_view prefix);

// A new folder of this process alone (mode 0700) under $TMPDIR, or /tmp when it is not set, named `prefix`,
// this process's OwnerTag, '-' and six random characters (after the folders of `prefix` left behind by runs
// that are gone have been removed), registered with the interrupt handler from its creation to its removal
// together with the plain names of the files that may appear in it. Removed with whatever is in it when it
// goes, on every path. Throws ProgramError when it cannot be made.
class PrivateFolder {
 public:
  PrivateFolder(std::string_view prefix, const std::vector<std::string>& names);
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(std::string_view name) const;
  FolderInFlight& Registration() { return *registration_; }

  // Writes the whole file `name` of the folder, created (mode 0600) or emptied. Throws ProgramError.
  void Write(std::string_view name, std::string_view content) const;
  // The whole file `name` of the folder; empty when there is none. Throws ProgramError when it cannot be
  // read.
  std::string Read(std::string_view name) const;

 private:
  std::string path_;
  std::optional<FolderInFlight> registration_;
};

// What a program is started with.
struct ProgramStart {
  // argv[0] is the program, by its absolute path (FindOnPath).
  std::vector<std::string> argv;
  // The folder it runs in; empty: this process's.
  std::string folder;
  // Its whole environment (NAME=VALUE); none: this process's.
  std::optional<std::vector<std::string>> environment;
  // Standard output and error together into this file, created (mode 0600) or emptied. Empty: standard
  // output goes nowhere and standard error comes back through a pipe (Program::Said).
  std::string output_file;
  // How long Stop gives the program to end on SIGTERM before SIGKILL.
  int grace_milliseconds = 2000;
};

// How much of a program's standard error Said keeps: its end.
inline constexpr std::size_t kMostKeptFromProgram = 64 * 1024;

// One program from its start until it has been reaped: started in a process group of its own (the
// signals this thread holds and those it catches are not handed down), with no descriptor of this process
// but its three standard ones, and SIGKILL set to come to it when the thread that started it ends (so it
// goes with this process however that ends: start, follow and reap a program on one thread that lives as
// long as the program does). With a registration, the group is set in it from the start to the reaping,
// each in one UninterruptedStep, so that an interruption ends the program before it removes the folder.
// Destroyed while it runs, it is stopped and reaped.
class Program {
 public:
  // Throws ProgramError (cannot start "PROGRAM": the reason) when it cannot be started, or when argv[0] is
  // not an absolute path.
  explicit Program(const ProgramStart& start, FolderInFlight* registration = nullptr);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The leader of the group (its pid and the group's number); 0 once reaped.
  pid_t Group() const { return pid_; }
  // Whether the program has ended (left unreaped, so that the group's number stays ours); reads what it
  // has said meanwhile.
  bool Ended();
  // Waits up to `milliseconds` for the program to end, reading what it says; whether it has.
  bool Wait(int milliseconds);
  // SIGTERM to the group, SIGKILL after the grace period, then Reap; the leader's wait status.
  int Stop() noexcept;
  // SIGKILL to whatever is left of the group, the leader reaped and the group waited for (up to a second;
  // its other members are reaped by whoever inherits them); the leader's wait status. Called once the
  // leader has ended, it ends only what the leader left behind in its group.
  int Reap() noexcept;
  // What the program wrote on standard error (without an output file), its last kMostKeptFromProgram
  // bytes.
  const std::string& Said() const { return said_; }

 private:
  void ReadSaid(int milliseconds);

  FolderInFlight* registration_;
  int grace_milliseconds_;
  pid_t pid_ = 0;
  int from_program_ = -1;
  std::string said_;
};

}  // namespace quarnel
