// What the month window keeps beside its grid's lesson columns (the class times of the month,
// each column's cancellation and header tag) and what it reads of those columns: the chosen
// lesson, a column's day and class time, the ticks and the greyed lessons.
#pragma once

#include "schedule/AttendPrint.h"
#include "schedule/MonthClassTimes.h"
#include "schedule/ui/cCancellation.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

class Grid;

class MonthLessonColumns
{
public:
    explicit MonthLessonColumns(Grid& grid) : m_lessonGrid(grid) {}

    // The index of the first lesson column, set by the column build.
    int fixedcols = 0;
    // Per lesson column: whether and why the lesson does not run.
    cCancellation cancellations;
    // Per lesson column: its header tag (day, two blanks, class-time key).
    QStringList datalist;
    // Stores a lesson column's header tag at the column's index, growing the list.
    void setdatalist(int index, const QString& text);

    // --- The class times of the loaded month, by index; out of range reads as empty. ------------
    void setClassTimes(std::vector<MonthClassTime> times) { m_classTimes = std::move(times); }
    int numtimes() const { return int(m_classTimes.size()); }
    QString getitemk(int i) const;
    QString getitemtime(int i) const; // start time "HH:mm:ss"
    QTime itemStart(int i) const;
    QString getroomcolor(int i) const;
    QString getclasscolor(int i) const;
    bool testitem(int i, const QDate& day) const;
    // Whether any class time of the month has a lesson on the day.
    bool isclass(const QDate& day) const;

    // --- The grid's lesson columns. -------------------------------------------------------------
    // The chosen lesson column named by the grid's tag; -1 for none.
    int selectedLessonColumn() const;
    // The day and class-time key of a lesson column; false for a column that is not there.
    bool lessonColumnInfo(int column, int& day, QString& classTimeKey) const;
    // A column of a lesson (not a week separator, not the empty month's column).
    bool isLessonColumn(int column) const;
    // The lesson's date in the month of `month`.
    QDate lessonDate(int column, const QDate& month) const;
    // The header tags of the grid's lesson columns, in column order.
    QStringList lessonTags() const;
    // The members ticked in the column.
    int tickedCount(int column) const;
    // The grid's members at its lessons, for the printed sheet; the first row's tags are kept.
    std::vector<Attendance::SheetMark> sheetMarks();
    // Greys the lessons of the month cancelled or on a tag day, which take no ticks. With row ids
    // (the rows a refresh wrote), a lesson marked so before greys only those rows: the others
    // are grey already.
    void markLessonExceptions(const QDate& month, const std::vector<int>* rowIds = nullptr);
    // Greys the column so that none of its cells takes a tick.
    void greyLesson(int column);

private:
    void greyRows(int column, const std::vector<int>& rowIds);
    Grid& m_lessonGrid;
    std::vector<MonthClassTime> m_classTimes;
};
