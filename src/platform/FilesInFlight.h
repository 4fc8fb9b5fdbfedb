// The files being written at this moment, so that an interrupted program leaves nothing half-made.
//
// A writer registers its temporary file for as long as it exists: from just before it is created until it
// has been renamed into place or removed. When the user interrupts the program (SIGINT, SIGTERM, SIGHUP, or
// a closed pipe: SIGPIPE), the handler removes every registered temporary file, says which files were
// interrupted, and ends the program with status 128 + the signal number. Files already renamed into place
// are complete and stay.
//
// A helper program working in a temporary folder of ours (LAMMPS relaxing a product, Python drawing a plot:
// see Programs.h) is registered the same way: its process group and its folder with the names of the files
// that may appear in it. The handler kills the group, removes those files and the folder, then reports.
//
// The registry is a fixed table of slots with the names in fixed buffers, so that a signal handler can read
// it without allocating; a writer that finds every slot taken waits for one to be freed.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace quarnel {

// How many files can be in flight at once.
inline constexpr int kMaxFilesInFlight = 64;

// One temporary file, registered from construction to destruction. Several writers may hold one each at the
// same time, from different threads. Both names must be shorter than PATH_MAX (std::length_error).
class FileInFlight {
 public:
  // `target` is the final name the user will see; `temporary` the name being written.
  FileInFlight(const std::string& target, const std::string& temporary);
  ~FileInFlight();
  FileInFlight(const FileInFlight&) = delete;
  FileInFlight& operator=(const FileInFlight&) = delete;

 private:
  int slot_;
};

// How many temporary folders can be in flight at once, how many files each may hold, and how long (with its
// terminating null) the name of each of those files may be.
inline constexpr int kMaxFoldersInFlight = 16;
inline constexpr int kMaxFilesInFolder = 8;
inline constexpr std::size_t kMaxFolderFileName = 64;

// One temporary folder, registered from construction to destruction, with the plain names (no '/') of the
// files that may be in it and, while one runs, the process group of the program working in it. Create the
// folder and register it in one UninterruptedStep, and end the registration in the step that removes it;
// likewise spawn the program and set its group in one step, and reap its leader and clear the group in one
// step (so that the handler never kills a group whose number has been handed out again). The folder must be
// shorter than PATH_MAX, each name shorter than kMaxFolderFileName, and there must be at most
// kMaxFilesInFolder of them (std::length_error).
class FolderInFlight {
 public:
  FolderInFlight(const std::string& folder, const std::vector<std::string>& names);
  ~FolderInFlight();
  FolderInFlight(const FolderInFlight&) = delete;
  FolderInFlight& operator=(const FolderInFlight&) = delete;

  // The group (the pid of its leader, started in a group of its own); 0: none.
  void SetProcessGroup(pid_t group) noexcept;

 private:
  int slot_;
};

// A change on disk that an interruption must find either not begun or complete: creating a registered
// temporary file (together with its registration), renaming it into place (together with the end of its
// registration). While one lasts, the four signals wait in this thread, and a handler running in another
// thread waits for its end before it looks at the registry. Once the program is being interrupted no new
// one begins: its thread waits there for the end of the program. Steps nest.
class UninterruptedStep {
 public:
  UninterruptedStep();
  ~UninterruptedStep();
  UninterruptedStep(const UninterruptedStep&) = delete;
  UninterruptedStep& operator=(const UninterruptedStep&) = delete;

 private:
  sigset_t saved_;
};

// Async-signal-safe. Kills every registered process group (SIGKILL), then waits up to a second for each to
// be gone, reaping its leader when it is a child of this process. Ends no registration.
void KillProcessGroupsInFlight() noexcept;

// Whether `temporary` is the temporary file of a writer of this program at this moment: a file staged
// long ago and still waiting to be put in place is not a leftover of a killed run.
bool IsTemporaryFileInFlight(const std::string& temporary) noexcept;

// Both async-signal-safe. Removes every registered temporary file, then the registered files of every
// registered folder and the folder itself (left in place when something else is in it); writes, for each
// registered target, "PROGRAM: interrupted while writing \"TARGET\"; it was not written\n" to the file
// descriptor, or "PROGRAM: interrupted\n" when nothing is being written. Neither ends a registration.
void RemoveTemporaryFilesInFlight() noexcept;
void ReportInterruption(int fd, const char* program) noexcept;

// While one lives, in any thread, SIGTERM and SIGHUP where their action is the default (which ends the
// process at once) first kill the process groups in flight and remove the temporary files and folders, and
// then end the process by the same signal, as they would have, saying nothing. A signal this process
// handles itself or ignores is left as it is. For a host whose signals are its own (the Python module):
// only while a call of ours is under way. Several may live at once; the last to go puts the defaults back
// where they are still ours.
class TidyEndOnSignals {
 public:
  TidyEndOnSignals();
  ~TidyEndOnSignals();
  TidyEndOnSignals(const TidyEndOnSignals&) = delete;
  TidyEndOnSignals& operator=(const TidyEndOnSignals&) = delete;
};

// Installs the handler for SIGINT, SIGTERM, SIGHUP and SIGPIPE: kill the process groups in flight, remove the
// temporary files and folders, report on standard error (nothing for SIGPIPE), _exit(128 + signal). A signal
// that the program was started with ignored (nohup, a background job) stays ignored.
void InstallInterruptHandlers(const char* program);

}  // namespace quarnel
