#include "platform/FilesInFlight.h"

#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace quarnel {

namespace {

// A slot is free, being filled by the writer that claimed it, or registered. A registered slot also counts
// the readers holding it (state - kRegistered): its names stay as they are until the last reader lets go,
// and only then can its writer free it.
constexpr int kFree = 0;
constexpr int kFilling = -1;
constexpr int kRegistered = 1;

struct Slot {
  std::atomic<int> state{kFree};
  char target[PATH_MAX] = {};
  char temporary[PATH_MAX] = {};
};

// What a signal handler touches must be plain memory and lock-free atomics.
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

struct FolderSlot {
  std::atomic<int> state{kFree};
  std::atomic<pid_t> group{0};
  int count = 0;
  char folder[PATH_MAX] = {};
  char names[kMaxFilesInFolder][kMaxFolderFileName] = {};
};

static_assert(std::atomic<pid_t>::is_always_lock_free);

Slot g_slots[kMaxFilesInFlight];
FolderSlot g_folders[kMaxFoldersInFlight];
// Counts the slots freed so far; a writer that found no free slot sleeps until it changes.
std::atomic<unsigned> g_freed{0};
std::atomic<unsigned> g_folders_freed{0};
// The steps under way in all threads, and whether an interruption has begun.
std::atomic<int> g_steps{0};
std::atomic<bool> g_interrupting{false};
// The steps of this thread, which it leaves while it waits for a slot.
thread_local int t_steps = 0;
// The program name the handler puts before its report.
char g_program[256] = "quarnel";

sigset_t InterruptSignals() {
  sigset_t set;
  ::sigemptyset(&set);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::sigaddset(&set, signal);
  return set;
}

// The program is ending from another thread; this one only has to stay out of the way until it does.
[[noreturn]] void WaitForTheEnd() {
  for (;;) ::pause();
}

// The order of these two against the handler's (raise the flag, then count the steps) means that either the
// handler waits for the step, or the step sees the interruption and never begins.
void EnterSteps(int count) {
  g_steps.fetch_add(count);
  if (g_interrupting.load()) {
    g_steps.fetch_sub(count);
    WaitForTheEnd();
  }
}
void LeaveSteps(int count) { g_steps.fetch_sub(count); }

// Holds a registered slot for reading; false when the slot is not registered.
template <typename AnySlot>
bool Hold(AnySlot& slot) {
  int state = slot.state.load(std::memory_order_acquire);
  while (state >= kRegistered) {
    if (slot.state.compare_exchange_weak(state, state + 1, std::memory_order_acquire,
                                         std::memory_order_acquire))
      return true;
  }
  return false;
}
template <typename AnySlot>
void LetGo(AnySlot& slot) {
  slot.state.fetch_sub(1, std::memory_order_release);
}

// Claims a free slot of `slots` and fills it with `fill`, waiting for one to be freed when every slot is
// taken. A step this thread is in is left while it sleeps, so that an interruption meanwhile does not wait
// for it (its signals stay held, and it has created nothing yet); coming back into it is a step's beginning
// like any other.
template <typename AnySlot, int kCount, typename Fill>
int Claim(AnySlot (&slots)[kCount], std::atomic<unsigned>& freed_count, Fill fill) {
  for (;;) {
    const unsigned freed = freed_count.load(std::memory_order_acquire);
    for (int i = 0; i < kCount; ++i) {
      AnySlot& slot = slots[i];
      int expected = kFree;
      if (!slot.state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire,
                                              std::memory_order_relaxed))
        continue;
      fill(slot);
      slot.state.store(kRegistered, std::memory_order_release);
      return i;
    }
    const int steps = t_steps;
    LeaveSteps(steps);
    freed_count.wait(freed, std::memory_order_acquire);
    if (steps > 0) EnterSteps(steps);
  }
}

// Frees a registered slot; only a reader can be in the way, and readers let go within a few instructions.
template <typename AnySlot>
void Release(AnySlot& slot, std::atomic<unsigned>& freed_count) {
  int expected = kRegistered;
  while (!slot.state.compare_exchange_weak(expected, kFree, std::memory_order_acq_rel,
                                           std::memory_order_relaxed)) {
    if (expected != kRegistered) ::sched_yield();
    expected = kRegistered;
  }
  freed_count.fetch_add(1, std::memory_order_release);
  freed_count.notify_all();
}

void CopyName(char (&to)[PATH_MAX], const std::string& from) {
  std::memcpy(to, from.c_str(), from.size() + 1);
}

// write(2) until all is written or the descriptor fails; a report that cannot be written is lost.
void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t done = ::write(fd, data, size);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return;
    data += done;
    size -= static_cast<std::size_t>(done);
  }
}

// One line of the report, built in place: no allocation in a signal handler.
class Line {
 public:
  Line& operator<<(const char* text) {
    while (*text != '\0' && size_ < sizeof text_) text_[size_++] = *text++;
    return *this;
  }
  void WriteTo(int fd) const { WriteAll(fd, text_, size_); }

 private:
  char text_[PATH_MAX + 2 * sizeof g_program];
  std::size_t size_ = 0;
};

// The program's own name, shortened to what the handler keeps of it.
struct ShortName {
  explicit ShortName(const char* program) {
    std::size_t n = 0;
    while (program != nullptr && program[n] != '\0' && n + 1 < sizeof text) {
      text[n] = program[n];
      ++n;
    }
    text[n] = '\0';
  }
  char text[sizeof g_program];
};

// The steps under way are single system calls (an open, a rename); a file system that hangs in one must
// not keep the program from ending, so the wait gives up after two seconds.
void WaitForSteps() {
  for (int waited = 0; g_steps.load() > 0 && waited < 2000; ++waited) ::poll(nullptr, 0, 1);
}

void OnInterrupt(int signal) {
  // A second signal, caught in another thread while the first is being handled, changes nothing.
  if (g_interrupting.exchange(true)) WaitForTheEnd();
  WaitForSteps();
  // The programs working in our folders end before their files are removed, or they might write them again.
  KillProcessGroupsInFlight();
  // The files go first: a report stuck on a full pipe must not keep them on disk.
  RemoveTemporaryFilesInFlight();
  // After a closed pipe, standard error is likely gone with it; the status says enough.
  if (signal != SIGPIPE) ReportInterruption(STDERR_FILENO, g_program);
  ::_exit(128 + signal);
}

// The same for a signal whose action was the default: the process then ends by the signal itself.
void OnEndingSignal(int signal) {
  if (g_interrupting.exchange(true)) WaitForTheEnd();
  WaitForSteps();
  KillProcessGroupsInFlight();
  RemoveTemporaryFilesInFlight();
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  ::sigaction(signal, &defaults, nullptr);
  // Held while the handler runs: let through, it ends the process.
  ::raise(signal);
  sigset_t set;
  ::sigemptyset(&set);
  ::sigaddset(&set, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::_exit(128 + signal);
}

// Which of the ending signals the living TidyEndOnSignals have set, and how many live.
std::mutex g_tidy_mutex;
int g_tidy_count = 0;
bool g_tidy_set[2] = {false, false};
constexpr int kTidySignals[2] = {SIGTERM, SIGHUP};

}  // namespace

TidyEndOnSignals::TidyEndOnSignals() {
  const std::lock_guard<std::mutex> lock(g_tidy_mutex);
  if (g_tidy_count++ > 0) return;
  struct sigaction action {};
  action.sa_handler = &OnEndingSignal;
  action.sa_mask = InterruptSignals();
  for (int i = 0; i < 2; ++i) {
    struct sigaction before {};
    g_tidy_set[i] = ::sigaction(kTidySignals[i], nullptr, &before) == 0 &&
                    (before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler == SIG_DFL &&
                    ::sigaction(kTidySignals[i], &action, nullptr) == 0;
  }
}

TidyEndOnSignals::~TidyEndOnSignals() {
  const std::lock_guard<std::mutex> lock(g_tidy_mutex);
  if (--g_tidy_count > 0) return;
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  for (int i = 0; i < 2; ++i) {
    struct sigaction now {};
    if (g_tidy_set[i] && ::sigaction(kTidySignals[i], nullptr, &now) == 0 &&
        (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == &OnEndingSignal)
      ::sigaction(kTidySignals[i], &defaults, nullptr);
    g_tidy_set[i] = false;
  }
}

FileInFlight::FileInFlight(const std::string& target, const std::string& temporary) : slot_(-1) {
  if (target.size() >= PATH_MAX || temporary.size() >= PATH_MAX)
    throw std::length_error("file name too long to be written: " + target);
  slot_ = Claim(g_slots, g_freed, [&](Slot& slot) {
    CopyName(slot.target, target);
    CopyName(slot.temporary, temporary);
  });
}

FileInFlight::~FileInFlight() { Release(g_slots[slot_], g_freed); }

FolderInFlight::FolderInFlight(const std::string& folder, const std::vector<std::string>& names) : slot_(-1) {
  if (folder.size() >= PATH_MAX) throw std::length_error("folder name too long: " + folder);
  if (names.size() > static_cast<std::size_t>(kMaxFilesInFolder))
    throw std::length_error("too many files in a folder in flight: " + folder);
  for (const std::string& name : names)
    if (name.size() >= kMaxFolderFileName || name.find('/') != std::string::npos || name.empty())
      throw std::length_error("not a plain file name that fits: " + name);
  slot_ = Claim(g_folders, g_folders_freed, [&](FolderSlot& slot) {
    CopyName(slot.folder, folder);
    slot.count = static_cast<int>(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
      std::memcpy(slot.names[i], names[i].c_str(), names[i].size() + 1);
    slot.group.store(0);
  });
}

FolderInFlight::~FolderInFlight() {
  g_folders[slot_].group.store(0);
  Release(g_folders[slot_], g_folders_freed);
}

void FolderInFlight::SetProcessGroup(pid_t group) noexcept { g_folders[slot_].group.store(group); }

UninterruptedStep::UninterruptedStep() {
  const sigset_t signals = InterruptSignals();
  ::pthread_sigmask(SIG_BLOCK, &signals, &saved_);
  EnterSteps(1);
  ++t_steps;
}

UninterruptedStep::~UninterruptedStep() {
  --t_steps;
  // Counted out before the signals are let through: a handler that then runs in this thread must not wait
  // for a step of its own thread.
  LeaveSteps(1);
  ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

bool IsTemporaryFileInFlight(const std::string& temporary) noexcept {
  bool found = false;
  for (Slot& slot : g_slots) {
    if (!Hold(slot)) continue;
    found = found || temporary == slot.temporary;
    LetGo(slot);
  }
  return found;
}

void KillProcessGroupsInFlight() noexcept {
  const int saved_errno = errno;
  pid_t groups[kMaxFoldersInFlight];
  int count = 0;
  for (FolderSlot& slot : g_folders) {
    if (!Hold(slot)) continue;
    const pid_t group = slot.group.load();
    LetGo(slot);
    if (group <= 0) continue;
    // Asked first: mpirun then ends its processes and removes its session folder (inside ours) itself.
    ::kill(-group, SIGTERM);
    groups[count++] = group;
  }
  // A group is gone once its last member has died and been reaped (its leader by us; the others, children
  // of the leader, by whoever inherits them). mpirun ends its ranks, which sit in groups of their own, and
  // then itself: two seconds for that, then SIGKILL.
  const auto wait_for = [&](int group, int milliseconds) {
    for (int waited = 0; waited < milliseconds; ++waited) {
      ::waitpid(group, nullptr, WNOHANG);
      if (::kill(-group, 0) != 0) return true;
      ::poll(nullptr, 0, 1);
    }
    return false;
  };
  for (int i = 0; i < count; ++i)
    if (!wait_for(groups[i], 2000)) {
      ::kill(-groups[i], SIGKILL);
      wait_for(groups[i], 1000);
    }
  errno = saved_errno;
}

void RemoveTemporaryFilesInFlight() noexcept {
  const int saved_errno = errno;
  for (Slot& slot : g_slots) {
    if (!Hold(slot)) continue;
    ::unlink(slot.temporary);
    LetGo(slot);
  }
  for (FolderSlot& slot : g_folders) {
    if (!Hold(slot)) continue;
    char path[PATH_MAX + kMaxFolderFileName + 1];
    std::size_t length = 0;
    while (slot.folder[length] != '\0') {
      path[length] = slot.folder[length];
      ++length;
    }
    path[length] = '/';
    for (int i = 0; i < slot.count; ++i) {
      std::size_t n = 0;
      for (; slot.names[i][n] != '\0'; ++n) path[length + 1 + n] = slot.names[i][n];
      path[length + 1 + n] = '\0';
      ::unlink(path);
    }
    ::rmdir(slot.folder);
    LetGo(slot);
  }
  errno = saved_errno;
}

void ReportInterruption(int fd, const char* program) noexcept {
  const int saved_errno = errno;
  const ShortName name(program);
  bool any = false;
  for (Slot& slot : g_slots) {
    if (!Hold(slot)) continue;
    Line line;
    line << name.text << ": interrupted while writing \"" << slot.target << "\"; it was not written\n";
    LetGo(slot);
    line.WriteTo(fd);
    any = true;
  }
  if (!any) {
    Line line;
    line << name.text << ": interrupted\n";
    line.WriteTo(fd);
  }
  errno = saved_errno;
}

void InstallInterruptHandlers(const char* program) {
  const ShortName name(program);
  std::memcpy(g_program, name.text, sizeof g_program);
  struct sigaction action {};
  action.sa_handler = &OnInterrupt;
  // While the handler runs, none of the four can start it again in the same thread.
  action.sa_mask = InterruptSignals();
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    struct sigaction before {};
    if (::sigaction(signal, nullptr, &before) == 0 && (before.sa_flags & SA_SIGINFO) == 0 &&
        before.sa_handler == SIG_IGN)
      continue;
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace quarnel
