// Every message the program shows the user, in one place: the front ends, the batch and the error report
// take their texts from here.
#pragma once

namespace quarnel {

// Input checks, as the user types or on the command line.
inline const char* const kMsgMustEnterInteger = "Must enter integer value !";
// A radius box or option whose text is not a number, whole or decimal.
inline const char* const kMsgMustEnterNumber = "Must enter a number !";
inline const char* const kMsgCDiv4TooLarge = "Value must be smaller than c div 4 !";
inline const char* const kMsgNDiv4TooLarge = "Value must be smaller than n div 4 !";
inline const char* const kMsgLayerTooLarge = "Value must be smaller or equal to 2 !";

// A batch that cannot run or stops.
inline const char* const kMsgLatticeTooManyCells = "Lattice too large: (c+1)*(n+1) must not exceed 65535 !";
inline const char* const kMsgLatticeTooManyBonds = "Lattice too large: c*n must not exceed 32767 !";
inline const char* const kMsgNotEnoughMemory = "Not enough memory !";

// What a batch tells of its values and its files: a size the lattice is built from the low 16 bits of,
// after "n = 65542" and before "6" ("n = 65542 is taken as 6: sizes are 16-bit"), and at its box (%1 the
// size built, %2 the size given); a name two rows write, after the name and between the rows ("TU1640.hin,
// written for H and for V").
inline const char* const kNoteSizeTakenAs = " is taken as ";
inline const char* const kNoteSizesAre16Bit = ": sizes are 16-bit";
inline const char* const kInForceSizeTaken = "In force: %1 (sizes are 16-bit: %2 is taken as %1)";
inline const char* const kNoteWrittenFor = ", written for ";
inline const char* const kNoteAndFor = " and for ";

// The main window's summary line: the file being written (a name written before: "again") and what the
// batch wrote, and the folder that cannot be shown.
inline const char* const kSummaryWriting = "Writing %1 \u2014 %2 of %3";
inline const char* const kSummaryWritingAgain = "Writing %1 again \u2014 %2 of %3";
inline const char* const kSummaryWrittenAgain = "product written again";
inline const char* const kSummaryWrittenAgainMany = "products written again";
inline const char* const kMsgNoFolderOpener = "No program to open folders is installed";

// The reason, after "Cannot write file \"NAME\": ", when NAME is a folder: a file never takes its place.
inline const char* const kMsgTargetIsFolder = "it is a folder, not a file";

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

// The status line over the results window's lines, and the title of their tab in a two-layer batch: the
// closed formulas count one layer, and only the report computes the files' own values.
inline const char* const kLinesOfOneLayer = "Two layers: these lines are the closed formulas of one layer.";
inline const char* const kLinesNotDefined =
    "Where a line reads \"Not defined\", no closed formula covers the sizes.";
inline const char* const kLinesInTheReport = "The Product report tab has the values computed from the files.";
inline const char* const kLinesTickTheReport = "Tick Product report for the values computed from the files.";
inline const char* const kLinesTab = "Wiener number and Hosoya polynomial";
inline const char* const kLinesTabOneLayer = "Wiener number and Hosoya polynomial (one layer)";

// The preview pane of the main window: the products of the current values and ticks, the 3-D view of the
// selected one, its image and the viewers it opens in.
inline const char* const kPreviewNoGl = "No 3-D preview: OpenGL is not available (%1)";
inline const char* const kPreviewNoGlContext = "no OpenGL context can be made on the \"%1\" platform";
inline const char* const kPreviewCounts = "%1 atoms, %2 bonds";
inline const char* const kPreviewBuilding = "Building %1 \u2026";
inline const char* const kPreviewNothingTicked = "Tick a torus or twisting type to see its products here";
inline const char* const kPreviewNothingWritten = "The batch of these values writes no file";
inline const char* const kPreviewWaiting = "The preview waits for a number in every box";
inline const char* const kPreviewSkipped = "Skipped: %1";
inline const char* const kPreviewStopped = "The preview stopped: %1";
inline const char* const kPreviewLegendAtoms = "%1 \u2014 %2 atoms";
inline const char* const kPreviewNotWritten = "%1 has not been written yet: OK writes it";
inline const char* const kPreviewNoViewer =
    "No viewer found: install Jmol or Avogadro to open the file in it";
inline const char* const kPreviewOpensIn = "Opens %1 in %2";
inline const char* const kPreviewNothingSelected = "Select a product first";
inline const char* const kPreviewViewerFailed = "Cannot start %1 on \"%2\" !";
inline const char* const kPreviewImageNoGl = "The image cannot be drawn: OpenGL is not available !";
inline const char* const kPreviewImageNotDrawn =
    "The image of %1 \u00d7 %2 pixels cannot be drawn: not enough memory for it !";
inline const char* const kPreviewImageNotSaved = "Cannot save the image \"%1\": %2 !";

// The main window's choice of what is written of each product: the formats and the mean bond length.
inline const char* const kFormatLastTicked = "At least one format is written: tick another one first";
inline const char* const kBondLengthOwnScale = "the lattice's own scale";
inline const char* const kBondLengthRefused =
    "A bond length is a number of \u00c5 from 0.001 to 1000 (1.42), or empty";
// Under the preview: the bond lengths of the product shown, in the units its files are written in.
inline const char* const kPreviewBondLengths = "Bond length: min %1, mean %2, max %3 \u00c5";

// The formats, bond orders and scale of the batch's files (quarnel-batch --format, --bonds, --bond-length).
// After a file's name, before the size that is 0: a product written without a single atom.
inline const char* const kMsgNoAtoms = " has no atoms";
// After a file's name:
inline const char* const kMsgNoKekuleStructure = " has no Kekul\u00e9 structure: its bonds stay aromatic";
// Before a format's name:
inline const char* const kMsgNoFormatWriter = "No writer was given to the batch for the files of the format ";
// Before the name that is not a format, and then the names of the formats:
inline const char* const kMsgUnknownFormat = "Not a format: ";
inline const char* const kMsgTheFormatsAre = "; the formats are ";
inline const char* const kMsgBondsChoice = "The bonds must be aromatic or kekule !";
// The bond lengths a product is scaled to: six decimals of Å still tell its atoms apart, and every
// coordinate stays a number a double holds to six decimals.
inline const char* const kMsgBondLength =
    "The bond length must be a decimal number of \u00c5 from 0.001 to 1000 !";
// After a file's name, in "Cannot write file ...": a product with a coordinate that is infinite or not a
// number.
inline const char* const kMsgCoordinateNotFinite = ": a coordinate is not a finite number";
inline const char* const kMsgLammpsMargin = "The margin must be a decimal number of \u00c5 not below 0 !";
inline const char* const kMsgSizeRangeSyntax =
    "A size is a number, a range FIRST..LAST or FIRST..LAST:STEP, or a list of them: 4..40:2,50 !";
inline const char* const kMsgSizeRangeStep = "The step of a range must be at least 1 !";
inline const char* const kMsgSizeRangeEmpty = "A range must not end below its first value !";
inline const char* const kMsgSizeRangeTooLong = "A size list may give at most 65536 sizes !";
inline const char* const kMsgTooManyPairs = "A sweep may run at most 1000000 size pairs !";
inline const char* const kMsgJobs = "The number of jobs must be a whole number of at least 1 !";
inline const char* const kMsgFitColumns = "The columns to fit are any of ";  // the columns, ", or all !"
inline const char* const kMsgLammpsStyle = "The atom style must be full or bond !";

// The lattice's own geometry and the relaxation (quarnel-batch --geometry, --relax, --potential).
inline const char* const kMsgGeometryChoice = "The geometry must be grid or lattice !";
inline const char* const kMsgPotentialChoice = "The potential must be rebo, airebo or tersoff !";
inline const char* const kMsgRelaxProcs =
    "The number of LAMMPS processes must be a whole number of at least 1 !";
// After a file's name, then the potential's name and the reason: a product the carbon potential does not
// describe, written as it is.
inline const char* const kMsgNotRelaxed = ": not relaxed (";
inline const char* const kMsgFourBonds =
    "): it has atoms with four bonds, which a carbon potential does "
    "not describe";
inline const char* const kMsgLayersJoined =
    "): its two layers are joined atom to atom, which a carbon "
    "potential does not describe";
// After a file's name: "12 bonds broke while relaxing (REBO): the torus is too tight at these radii".
inline const char* const kMsgBondsBroke = " broke while relaxing (";
inline const char* const kMsgTooTightTorus = "): the torus is too tight at these radii";
inline const char* const kMsgTooTightTube = "): the tube is too narrow";
// After a file's name: a product whose faces cannot be traced keeps the grid's points.
inline const char* const kMsgNoLatticeGeometry =
    ": its rings cannot be traced on its surface, so its atoms stay on the grid";
// After a file's name: the lattice's own torus is thicker than it is wide, its inner side through the axis.
inline const char* const kMsgTorusThroughAxis =
    ": the lattice's own radii put the torus's inner side through its axis (torus radius not above the "
    "tube radius): choose a larger n";
inline const char* const kStatusRelaxing = "Relaxing ";     // the file, then " (REBO) ..."
inline const char* const kStatusLayingOut = "Laying out ";  // the file, then " ..."

}  // namespace quarnel
