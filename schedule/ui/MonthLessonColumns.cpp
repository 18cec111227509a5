/*
 * Reads the lesson columns of the month grid and keeps a little state beside them. A column's
 * header tag, such as "14  A7" for day 14 and class-time key A7, is the source for its day, date
 * and class time, while a separator is known by the tag in its column style. markLessonExceptions
 * works from the tags stored in datalist, not from the headers, so setdatalist or sheetMarks must
 * have filled that list for the month first. Ticked cells are Checked; greyed ones are
 * PartiallyChecked.
 */
#include "schedule/ui/MonthLessonColumns.h"

#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"
#include "schedule/MonthLessons.h"
#include "schedule/ui/MonthColumns.h"

void MonthLessonColumns::setdatalist(int index, const QString& text)
{
    // A negative index is ignored. One past the end pads the list with empty texts: index 8 on an
    // empty list makes nine entries, the first eight empty, and markLessonExceptions skips empty
    // ones. The list is not shortened here, so it can outgrow a later month's grid.
    if (index < 0)
        return;
    while (datalist.size() <= index)
        datalist << QString();
    datalist[index] = text;
}

// --- The class times ----------------------------------------------------------------------------

QString MonthLessonColumns::getitemk(int i) const
{
    return i >= 0 && i < numtimes() ? m_classTimes[std::size_t(i)].key : QString();
}

QString MonthLessonColumns::getitemtime(int i) const
{
    return i >= 0 && i < numtimes()
               ? m_classTimes[std::size_t(i)].start.toString(QStringLiteral("HH:mm:ss"))
               : QString();
}

QTime MonthLessonColumns::itemStart(int i) const
{
    // Out of range reads as midnight, a valid time, so a caller can't tell it from a class that
    // starts at 00:00.
    return i >= 0 && i < numtimes() ? m_classTimes[std::size_t(i)].start : QTime(0, 0);
}

QString MonthLessonColumns::getroomcolor(int i) const
{
    return i >= 0 && i < numtimes() ? QString::number(m_classTimes[std::size_t(i)].roomColour)
                                    : QString();
}

QString MonthLessonColumns::getclasscolor(int i) const
{
    return i >= 0 && i < numtimes() ? QString::number(m_classTimes[std::size_t(i)].classColour)
                                    : QString();
}

bool MonthLessonColumns::testitem(int i, const QDate& day) const
{
    // The range is tested first, so occursOn is reached only for an index that exists.
    return i >= 0 && i < numtimes() && m_classTimes[std::size_t(i)].occursOn(day);
}

bool MonthLessonColumns::isclass(const QDate& day) const
{
    for (int i = 0; i < numtimes(); ++i) {
        if (testitem(i, day))
            return true;
    }
    return false;
}

// --- The lesson columns -------------------------------------------------------------------------

int MonthLessonColumns::selectedLessonColumn() const
{
    // The grid's side says 0 for no choice, this one says -1. The lower bound of at least 1 turns
    // that 0 into -1 even while fixedcols is still 0, and a column without a header tag counts as
    // no choice too.
    const int column = ListCode::chosenMonthCol(m_lessonGrid);
    if (column < std::max(fixedcols, 1) || column >= m_lessonGrid.allLevels().columnCount())
        return -1;
    return m_lessonGrid.headerView(column).look.tag.isEmpty() ? -1 : column;
}

// True says only that the column exists. "14  A7" splits at the first blank into day 14 and " A7",
// trimmed to "A7"; an untagged column gives day 0 and an empty key, so callers must test the key.
// On false both outputs are left as they were.
bool MonthLessonColumns::lessonColumnInfo(int column, int& day, QString& classTimeKey) const
{
    if (column < 0 || column >= m_lessonGrid.allLevels().columnCount())
        return false;
    const QString tag = m_lessonGrid.headerView(column).look.tag;
    day = tag.section(QLatin1Char(' '), 0, 0).toInt();
    classTimeKey = tag.section(QLatin1Char(' '), 1).trimmed();
    return true;
}

bool MonthLessonColumns::isLessonColumn(int column) const
{
    const GridLevel& level = m_lessonGrid.allLevels();
    if (column < std::max(fixedcols, 1) || column >= level.columnCount())
        return false;
    return level.column(column).style().tag != ListCode::kSeparatorTag &&
           !m_lessonGrid.headerView(column).look.tag.isEmpty();
}

QDate MonthLessonColumns::lessonDate(int column, const QDate& month) const
{
    int day = 0;
    QString classTime;
    // For a missing or untagged column the day stays 0 and the date returned is invalid.
    lessonColumnInfo(column, day, classTime);
    return {month.year(), month.month(), day};
}

QStringList MonthLessonColumns::lessonTags() const
{
    // The grid's own columns: the tags kept from a month shown before are not this month's.
    QStringList tags;
    const GridLevel& level = m_lessonGrid.allLevels();
    for (int c = std::max(fixedcols, 1); c < level.columnCount(); ++c) {
        int day = 0;
        QString classTime;
        const QString tag = m_lessonGrid.headerView(c).look.tag;
        if (level.column(c).style().tag != ListCode::kSeparatorTag &&
            Attendance::splitLessonTag(tag, day, classTime))
            tags << tag;
    }
    return tags;
}

int MonthLessonColumns::tickedCount(int column) const
{
    int count = 0;
    if (column < 1 || column >= m_lessonGrid.allLevels().columnCount())
        return count;
    for (int i = 0; i < m_lessonGrid.topRowCount(); ++i) {
        // Greyed cells are PartiallyChecked and so not counted. Only top-level rows are visited,
        // which leaves out the orders under a member.
        if (m_lessonGrid.cell(m_lessonGrid.topRow(i), column).check() == Qt::Checked)
            ++count;
    }
    return count;
}

// Goes row by row, and within a row by column: two members at three lessons give six marks, ticked
// or not.
std::vector<Attendance::SheetMark> MonthLessonColumns::sheetMarks()
{
    std::vector<Attendance::SheetMark> marks;
    Grid& g = m_lessonGrid;
    const GridLevel& level = g.allLevels();
    for (int i = 0; i < g.topRowCount(); ++i) {
        const int row = g.topRow(i);
        const bool first = i == 0;
        const bool member = g.text(row, QStringLiteral("is")) == QLatin1String("Student");
        for (int c = std::max(fixedcols, 1); c < level.columnCount(); ++c) {
            if (level.column(c).style().tag == ListCode::kSeparatorTag)
                continue;
            const QString tag = g.headerView(c).look.tag;
            // Stored before the member test below, so the tags are kept even when the first row is
            // no member. A grid without rows leaves datalist as it was.
            if (first)
                setdatalist(c, tag);
            int day = 0;
            QString classTime;
            if (!member || !Attendance::splitLessonTag(tag, day, classTime))
                continue;
            marks.push_back({g.text(row, QStringLiteral("k")), g.text(row, QStringLiteral("beltk")),
                             classTime, day, g.cell(row, c).check() == Qt::Checked, first});
        }
    }
    return marks;
}

void MonthLessonColumns::markLessonExceptions(const QDate& month, const std::vector<int>* rowIds)
{
    const GridLevel& level = m_lessonGrid.allLevels();
    if (fixedcols < 1 || level.columnCount() <= fixedcols)
        return;
    const Attendance::MonthExceptions found = Attendance::monthExceptions(month);
    if (found.cancelled.isEmpty() && found.tagged.isEmpty())
        return;
    // datalist may be longer than the grid, with tags of an earlier month, or shorter; the smaller
    // size keeps both lookups within bounds.
    const int columns = std::min<int>(level.columnCount(), int(datalist.size()));
    for (int c = fixedcols; c < columns; ++c) {
        const QString& tag = datalist.at(c);
        if (tag.isEmpty() || level.column(c).style().tag == ListCode::kSeparatorTag)
            continue;
        const QString day = tag.section(QLatin1Char(' '), 0, 0);
        // Skips the day and its two blanks: for "14  A7" that is position 4, giving "A7". The
        // cancellation lookup then uses "14  a7", as its keys are matched in lower case, while a
        // tag day is looked up by "14" alone and so covers each lesson of that day.
        const QString classTime = tag.mid(day.size() + 2);
        const QString lesson = day + QStringLiteral("  ") + classTime.toLower();
        // A tag day wins over a cancellation of the same lesson.
        const Attendance::LessonException* e = nullptr;
        int kind = cCancellation::TagDay;
        if (const auto it = found.tagged.constFind(day); it != found.tagged.cend()) {
            e = &*it;
        } else if (const auto was = found.cancelled.constFind(lesson);
                   was != found.cancelled.cend()) {
            e = &*was;
            kind = cCancellation::Cancelled;
        }
        if (!e)
            continue;
        // Has to be worked out before the setters below overwrite the old kind and key. Without
        // row ids, or when the kind or key has changed, the whole column is greyed again.
        const bool markedBefore =
            rowIds && cancellations.iz(c) == kind && cancellations.k(c) == e->k;
        cancellations.setIz(c, kind);
        cancellations.setK(c, e->k);
        cancellations.setClassk(c, classTime);
        cancellations.setTitle(c, e->title);
        cancellations.setReason(c, e->reason);
        if (markedBefore)
            greyRows(c, *rowIds);
        else
            greyLesson(c);
    }
}

void MonthLessonColumns::greyLesson(int column)
{
    Grid& g = m_lessonGrid;
    if (column < 1 || column >= g.allLevels().columnCount())
        return;
    g.allLevels().headerCell(column).style().textColour = QColor(160, 160, 160);
    // PartiallyChecked replaces whatever the cell showed, a tick included.
    for (int i = 0; i < g.topRowCount(); ++i)
        g.cell(g.topRow(i), column).setCheck(Qt::PartiallyChecked);
    g.touchStyles();
}

void MonthLessonColumns::greyRows(int column, const std::vector<int>& rowIds)
{
    Grid& g = m_lessonGrid;
    for (int id : rowIds) {
        // Row ids outlast a change of row positions, so each is looked up now, and one no longer
        // in the grid is skipped. The header keeps the grey that greyLesson gave it.
        if (const int row = g.rowOfId(id); row >= 0)
            g.cell(row, column).setCheck(Qt::PartiallyChecked);
    }
    g.touchStyles();
}
