// A workbook read back after it is written: its writer keeps the rows in temporary files whose
// failed writes (a full disk) it does not report, so the sheets are checked for every row.
#pragma once

#include <QList>
#include <QString>

namespace ExtractWriters {

// Raises talvora::Error naming the file when sheet n (from 1) of the workbook does not end whole
// or holds other than rowsPerSheet[n - 1] rows.
void checkWrittenWorkbook(const QString& file, const QList<int>& rowsPerSheet);

} // namespace ExtractWriters
