// Every message the program shows the user, in one place: the front ends, the batch and the error report
// take their texts from here.
#pragma once

namespace quarnel {

// Input checks, as the user types or on the command line.
inline const char* const kMsgMustEnterInteger = "Must enter integer value !";
inline const char* const kMsgCDiv4TooLarge = "Value must be smaller than c div 4 !";
inline const char* const kMsgNDiv4TooLarge = "Value must be smaller than n div 4 !";
inline const char* const kMsgLayerTooLarge = "Value must be smaller or equal to 2 !";

// A batch that cannot run or stops.
inline const char* const kMsgLatticeTooManyCells = "Lattice too large: (c+1)*(n+1) must not exceed 65535 !";
inline const char* const kMsgLatticeTooManyBonds = "Lattice too large: c*n must not exceed 32767 !";
inline const char* const kMsgNotEnoughMemory = "Not enough memory !";

// The product report of quarnel-batch (--report).
inline const char* const kMsgReportEnding =
    "The report file name must end in .csv or .jsonl, or be - for standard output !";
inline const char* const kMsgReportWithPlan =
    "--report does not go with --plan: a plan writes no file to report on";

// The error report, for an error without a text of its own.
inline const char* const kMsgUnknownError = "An unexpected error stopped the command !";

// The results window and the About window.
inline const char* const kAskSaveResults = "Do you want to save the results ?";
inline const char* const kMsgLogoMissing = "Logo file image is mising !";

// The product report in the results window: the product being computed, and how the computation ended.
inline const char* const kReportComputing = "Reporting %1 \u2014 %2 of %3";
inline const char* const kReportCancelling = "Cancelling ...";
inline const char* const kReportDone = "Products reported: %1 of %2";
inline const char* const kReportCancelled = "Cancelled \u2014 products reported: %1 of %2; not reported: %3";
inline const char* const kReportStopped =
    "Stopped by an error \u2014 products reported: %1 of %2; not reported: %3";

}  // namespace quarnel
