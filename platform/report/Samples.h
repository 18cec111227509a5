// The sample templates shipped with the program, as a starting point for a school's own.
#pragma once

#include <QStringList>

namespace Report::Samples {

// Resource paths of the samples (":/report-samples/...").
QStringList files();
// Copies each sample that `folder` lacks into it; returns the names copied. A sample a school
// changed is never overwritten.
QStringList installInto(const QString& folder);

} // namespace Report::Samples
