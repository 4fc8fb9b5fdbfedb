// The files being written at this moment, so that an interrupted program leaves nothing half-made.
//
// A writer registers its temporary file for as long as it exists: from just before it is created until it
// has been renamed into place or removed. When the user interrupts the program (SIGINT, SIGTERM, SIGHUP, or
// a closed pipe: SIGPIPE), the handler removes every registered temporary file, says which files were
// interrupted, and ends the program with status 128 + the signal number. Files already renamed into place
// are complete and stay.
//
// The registry is a fixed table of slots with the names in fixed buffers, so that a signal handler can read
// it without allocating; a writer that finds every slot taken waits for one to be freed.
#pragma once

#include <signal.h>

#include <string>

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

// Both async-signal-safe. Removes every registered temporary file; writes, for each registered target,
// "PROGRAM: interrupted while writing \"TARGET\"; it was not written\n" to the file descriptor, or
// "PROGRAM: interrupted\n" when nothing is being written. Neither ends a registration.
void RemoveTemporaryFilesInFlight() noexcept;
void ReportInterruption(int fd, const char* program) noexcept;

// Installs the handler for SIGINT, SIGTERM, SIGHUP and SIGPIPE: remove the temporary files, report on
// standard error (nothing for SIGPIPE), _exit(128 + signal). A signal that the program was started with
// ignored (nohup, a background job) stays ignored.
void InstallInterruptHandlers(const char* program);

}  // namespace quarnel
