// The command line of quarnel-batch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "batch/Output.h"
#include "batch/Params.h"
#include "sweep/Runner.h"

namespace quarnel {

// The --report value that sends the report to standard output.
inline constexpr const char* kReportToStandardOutput = "-";

struct BatchRequest {
  GenParams params;  // c and n: those of the first size pair
  Selection selection;
  std::string c_text = "0";  // the -c and -n texts as given; the results lines are computed from them
  std::string n_text = "0";
  // Every (c, n) the batch runs for, c outer and n inner, with the texts of its results lines: one pair, or
  // a sweep when -c or -n gives a range or a list.
  std::vector<SizePair> pairs;
  bool sweep = false;
  // The C7 band counts as given (checked against every swept size); none: each size's own.
  std::optional<std::int32_t> c_div_4;
  std::optional<std::int32_t> n_div_4;
  unsigned jobs = 0;  // --jobs: worker threads; 0 for the machine's cores
  // --fit: the report columns whose formulas are fitted after the run; --fit-out: the JSON file of the
  // fits; --plot: the picture of the first fitted column (wiener without --fit).
  std::vector<std::string> fit;
  std::string fit_out;
  std::string plot;
  std::string dir;
  // --report: the file the product report goes to, "-" for standard output; empty for no report.
  std::string report;
  // --format, --bonds, --bond-length, --lammps-margin: what every product is written as (the writer of the
  // formats other than HIN is the front end's to give).
  OutputChoice output;
  bool quiet = false;
  bool plan = false;  // print the plan of the batch instead of running it
  bool help = false;
  bool version = false;
};

struct ParsedCommandLine {
  int status = 0;       // 0: run the request; 2: bad arguments (message says why)
  std::string message;  // for the user, on standard error
  BatchRequest request;
};

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

std::string UsageText();

}  // namespace quarnel
