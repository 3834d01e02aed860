#pragma once

#include <QString>
#include <optional>

#include "StraightenOptions.h"
#include "TiltMeasure.h"

namespace straighten {

// What became of one file: the line for standard output (FILE<TAB>ANGLE<TAB>CONFIDENCE) when it
// was measured, and the reason for standard error when something failed.
struct TFileOutcome {
  QString Line;
  QString Error;
};

// The output line for a measured file: the angle with two decimals or "-", the confidence.
QString ResultLine(const QString& File, const std::optional<tilt::TTilt>& Tilt);

// Measures the file.
TFileOutcome DetectFile(const QString& File);

// Measures the file and writes it to Target (which may be the file itself), turned level when the
// tilt is told surely enough, else as it was; the picture keeps its format and resolution.
TFileOutcome StraightenFile(const QString& File, const QString& Target,
                            const TStraightenOptions& Options);

}  // namespace straighten
