// Running quarnel-batch under the shell, with what it printed and its exit status.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace quarnel::testing {

struct ProgramOutput {
  int status;
  std::string out;
};

// Runs a shell command, with standard error joined to standard output.
inline ProgramOutput RunShell(const std::string& command) {
  const std::string cmd = command + " 2>&1";
  FILE* pipe = ::popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  std::size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, got);
  const int raw = ::pclose(pipe);
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out};
}

// Runs the quarnel-batch program with standard error joined to standard output.
inline ProgramOutput RunProgram(const std::string& args) {
  return RunShell(std::string(QUARNEL_BATCH_EXE) + " " + args);
}

}  // namespace quarnel::testing
