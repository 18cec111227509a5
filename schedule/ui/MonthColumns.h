// The columns of the month attendance grid: the member columns, then one column per lesson of
// the month in date and class-time order, a black separator before each Sunday-started week,
// and the chosen lesson column with its black header.
#pragma once

#include <QDate>
#include <QString>
#include <QTime>

class Grid;
class cformdefault;
class frmMonth;

namespace ListCode {

// The month grid's member columns: the first lesson column comes after them.
constexpr int kMonthFixedCols = 8;
// The layout slot that keeps the lessons' width.
constexpr int kLessonWidthSlot = 20;
constexpr int kLessonWidth = 370;
constexpr int kSeparatorWidth = 30;
inline const QString kSeparatorTag = QStringLiteral("SEP");

// Builds every column for the month of monthDate; a lesson on monthDate's day becomes the
// chosen lesson column (the first, when several fall on it), otherwise none is chosen. Fills the
// window's cancellation entries and header tags for each lesson column.
void monthlist_init(Grid& grid, frmMonth& window, const QDate& monthDate, cformdefault& layout);

// The hour on a 12-hour dial without a leading zero, a colon and the minutes: 13:05 → "1:05",
// 00:15 → "0:15"; no am or pm.
QString timeText12(const QTime& time);

// The cancellation key and reason of the lesson in the column, when a live [Cancelled Classes]
// row names its class time and date.
void findCancellation(frmMonth& window, int column, const QDate& lessonDate);

// Makes the column the chosen lesson column (0: none), the only one with a black header, and
// has the window count the lesson. A column that does not exist is passed over.
void selectMonthCol(Grid& grid, int column);

// The chosen lesson column named by the grid's tag; 0 for none.
int chosenMonthCol(const Grid& grid);

} // namespace ListCode
