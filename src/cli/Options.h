// The command line of quarnel-batch.
#pragma once

#include <string>
#include <vector>

#include "batch/Output.h"
#include "batch/Params.h"

namespace quarnel {

// The --report value that sends the report to standard output.
inline constexpr const char* kReportToStandardOutput = "-";

struct BatchRequest {
  GenParams params;
  Selection selection;
  std::string c_text = "0";  // the -c and -n texts as given; the results lines are computed from them
  std::string n_text = "0";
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
