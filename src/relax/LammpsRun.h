// One run of LAMMPS: its data file and input script written into a private folder of its own
// ($TMPDIR or /tmp, quarnel-relax-XXXXXX: see platform/Programs.h), the program started there (through mpirun
// for more than one process), followed and stopped through a RelaxWatch, and its output read back; the folder
// is removed on every path, and the program and its folder are registered with the interrupt handler while
// they exist.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "relax/Relax.h"

namespace quarnel {

// The files of a run, in its folder (the script reads and writes them by these names: the run's working
// folder is that folder). LAMMPS writes nothing else there: its log goes to kLammpsLog (-log), its screen to
// kLammpsScreen (standard output and error), and -nocite keeps it from writing log.cite. Its $TMPDIR is the
// folder too, where Open MPI keeps its session files (mpirun, or a process that aborts): they go with it.
inline constexpr const char* kLammpsData = "data.relax";
inline constexpr const char* kLammpsScript = "in.relax";
inline constexpr const char* kLammpsLog = "log.lammps";
inline constexpr const char* kLammpsScreen = "screen.txt";
inline constexpr const char* kLammpsDump = "final.dump";

// The script prints this followed by the stage's number (1, 2, ...) on a line of its own as each stage
// begins; the thermo lines that follow (their first column the step, counted from 0 in each stage) drive
// the gauge.
inline constexpr std::string_view kStageMarker = "quarnel stage ";

struct LammpsJob {
  std::string data;    // written as kLammpsData
  std::string script;  // written as kLammpsScript
  unsigned processes = 1;
  // The maximum of iterations of each stage, in order: 100% of the gauge.
  std::vector<std::uint32_t> stage_iterations;
  // The force tolerance of each stage (eV/Å), when its thermo lines give the largest force third: the
  // gauge then follows that force on its way down to the tolerance (on a log scale), which a minimizer
  // that converges long before its cap shows better than its steps.
  std::vector<double> stage_tolerances;
};

struct LammpsOutput {
  std::string log;              // kLammpsLog, whole
  std::string screen;           // kLammpsScreen, whole
  std::string dump;             // kLammpsDump; empty when the script wrote none
  bool through_mpirun = false;  // whether LAMMPS was started by mpirun (whose messages the screen holds)
};

// The command line of a run (each program found on PATH by FindOnPath): lmp alone, or mpirun -np N --bind-to
// none --mca mpi_yield_when_idle 1 [--allow-run-as-root] [--oversubscribe] lmp (ranks that wait yield their
// core; the first when this process runs as root, the second when N exceeds the cores), then -in, -log and
// -nocite. One process when mpirun is not on PATH. Throws LammpsMissing without lmp.
std::vector<std::string> LammpsCommand(unsigned processes);

// The first line of LAMMPS's own error ("ERROR: ..." or "ERROR on proc N: ...") in `text`; empty if none.
std::string LammpsErrorLine(std::string_view text);
// The start of Open MPI's last message in `text` (the messages of mpirun, and of Open MPI inside a lone
// lmp, stand between lines of 74 dashes): its first paragraph, with the one after it when the first ends
// with a colon (what it names), on one line; empty if there is none.
std::string OpenMpiMessage(std::string_view text);
// RelaxFailed("LAMMPS failed: " + the ERROR line of the log, else of the screen, else "mpirun: " (or
// "Open MPI: " for a lone lmp) + Open MPI's message on the screen, else `otherwise`).
[[noreturn]] void ThrowLammpsFailed(const LammpsOutput& output, const std::string& otherwise);

// Runs the job. Throws LammpsMissing without lmp on PATH, RelaxFailed when LAMMPS ends with a non-zero
// status, on a signal or when it cannot be started, RelaxCancelled when the watch asks to stop (SIGTERM to
// the process group, SIGKILL two seconds later to what is left of it, the leader reaped, the folder removed).
// The watch is polled every 25 ms.
LammpsOutput RunLammps(const LammpsJob& job, RelaxWatch* watch);

}  // namespace quarnel
