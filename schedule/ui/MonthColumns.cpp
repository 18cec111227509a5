/*
 * Builds the columns of the month grid: fixed member columns, then a column per lesson, with a
 * black separator ahead of the first lesson of each week that has one. monthlist_init() walks the
 * days and, within a day, the window's class times. A lesson's header tag, its entry in the
 * window's data list and its cancellation slot share one column number and must stay in step. The
 * chosen lesson is kept as a column number in the grid's tag, which chosenMonthCol() reads and
 * selectMonthCol() moves.
 */
#include "schedule/ui/MonthColumns.h"

#include "lists/IconTheme.h"
#include "lists/cformdefault.h"
#include "lists/ui/ColumnFit.h"
#include "lists/ui/ListCode.h"
#include "lists/ui/ListCodeColours.h"
#include "platform/base/LogCategories.h"
#include "platform/db/JetFormat.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridError.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"
#include "platform/grid/ui/GridView.h"
#include "schedule/MonthLessons.h"
#include "schedule/ui/frmMonth.h"

#include <QLocale>
#include <QLoggingCategory>
#include <array>

namespace ListCode {
namespace {

struct FixedColumn
{
    const char* caption;
    const char* key;
    qint16 defaultWidth; // 0: only a stored width applies
    int alignment;       // 0: as it is
    const char* format;  // nullptr: none
};

// Entry 0 describes column 1, because column 0 is the zero-width one. The size hangs on
// kMonthFixedCols, so a new entry needs that constant raised, and the order matters to code that
// uses a fixed number, such as the header picture on column 3.
constexpr std::array<FixedColumn, kMonthFixedCols - 1> kFixed{{
    {"Member", "membernumber", 0, 5, nullptr},
    // Wide enough for a belt's name ("Yellow Belt"), shown where the belt has no picture.
    {"Grd", "Grd", 1200, 0, nullptr},
    {"Firstname", "firstname", 0, 0, nullptr},
    {"Lastname", "lastname", 0, 0, nullptr},
    {"New Orders", "orders", 600, 8, nullptr},
    {"Paid this Month", "paid", 1000, 8, "*Currency*"},
    {"#", "count", 400, 5, nullptr},
}};

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);

// Weeks start on Sunday: the number changes from each Saturday to the Sunday after it.
qint64 sundayWeek(const QDate& day)
{
    // Julian day numbers divisible by 7 are Mondays, so adding 1 moves the step to Sunday.
    // Saturday 1 January 2000 is day 2451545 and gives 350220; the Sunday after it gives 350221.
    return (day.toJulianDay() + 1) / 7;
}

QString weekdayLetters(const QDate& day)
{
    // Follows the default locale; in English "Mon" becomes "Mo".
    return QLocale().dayName(day.dayOfWeek(), QLocale::ShortFormat).left(2);
}

void fixedColumns(GridLevel& level, cformdefault& layout)
{
    level.setColumnCount(kMonthFixedCols);
    level.column(0).setWidth(0);
    for (int c = 1; c < kMonthFixedCols; ++c) {
        const FixedColumn& spec = kFixed[std::size_t(c - 1)];
        level.headerCell(c).setText(QString::fromLatin1(spec.caption));
        GridColumn& column = level.column(c);
        column.setKey(QString::fromLatin1(spec.key));
        if (spec.alignment != 0)
            column.style().textAlignment = alignmentOf(spec.alignment);
        if (spec.format)
            column.style().format = QString::fromLatin1(spec.format);
        // The table's width is a default handed to the layout, which also holds the stored widths.
        layout.setgridcolwidth(level, c, spec.defaultWidth);
    }
    level.headerCell(3).style().picture = IconTheme::icon(QStringLiteral("a2z"));
}

void noClassesColumn(Grid& grid, GridLevel& level)
{
    // Takes the number the first lesson would have had, right after the fixed columns.
    const int c = kMonthFixedCols;
    level.setColumnCount(c + 1);
    GridStyle& header = level.headerCell(c).style();
    level.headerCell(c).setText(QStringLiteral("NO CLASSES THIS MONTH"));
    header.bold = true;
    // The level's own background when it has one, else the grid's, so the notice does not look
    // like an ordinary caption.
    header.backColour = level.style().backColour ? *level.style().backColour : grid.backColour();
    header.highlight = GridHighlight::None;
    level.column(c).setWidth(3000);
}

void separatorColumn(GridLevel& level, int c)
{
    GridColumn& column = level.column(c);
    column.setWidth(kSeparatorWidth);
    // Marks the column as a separator, so that it can be told from a lesson without looking at its
    // colour.
    column.style().tag = kSeparatorTag;
    column.style().backColour = kBlack;
    // Black when selected too, so the line stays unbroken across a selected row.
    column.style().selectedBackColour = kBlack;
    column.style().focusable = false;
    column.style().highlight = GridHighlight::None;
    GridStyle& header = level.headerCell(c).style();
    level.headerCell(c).setText(QString());
    header.backColour = kBlack;
    header.selectedBackColour = kBlack;
    header.highlight = GridHighlight::None;
}

void lessonColumn(GridLevel& level, frmMonth& window, int c, int i, const QDate& day, double width)
{
    const QString letters = weekdayLetters(day);
    const QString dayText = QString::number(day.day());
    level.headerCell(c).setText(dayText + QLatin1Char(' ') + letters + QLatin1Char(' ') +
                                timeText12(window.itemStart(i)));
    // A narrow lesson shows what fits of its caption, the day at least; the tip has it all.
    GridStyle& header = level.headerCell(c).style();
    // Shorter captions, longest first: "14 Mo", then "14".
    header.shortTexts = QStringList{dayText + QLatin1Char(' ') + letters, dayText};
    header.tip = Db::jetFormat(day, QStringLiteral("Long Date")).toString() + QLatin1Char(' ') +
                 Db::jetFormat(window.itemStart(i), QStringLiteral("Short Time")).toString();
    // Clears a key left under this column number by an earlier build. findCancellation() writes
    // nothing when the lesson stands, so an old key would make it look cancelled.
    window.cancellations.setK(c, QString());
    // Must come before findCancellation(), which takes the class time's key from this slot.
    window.cancellations.setClassk(c, window.getitemk(i));
    findCancellation(window, c, day);
    const QString tag = dayText + QStringLiteral("  ") + window.cancellations.classk(c);
    header.tag = tag;
    // The same text as the header tag, filed under the column number, so a lesson can be found
    // from either side.
    window.setdatalist(c, tag);

    GridColumn& column = level.column(c);
    QString key = dayText + QLatin1Char(' ') + letters + QLatin1Char(' ') + window.getitemtime(i);
    // Cells are kept by column key: a second class time starting at the same hour needs a key
    // of its own, or the two lessons would share their ticks.
    if (level.columnIndex(key) >= 0)
        key += QLatin1Char(' ') + window.getitemk(i);
    column.setKey(key);
    GridEditSettings& edit = column.style().edit;
    edit.kind = GridEditSettings::CheckBox;
    edit.start = GridEditSettings::SingleClick;
    // A cancelled lesson shows its picture in place of the check box.
    if (!window.cancellations.k(c).isEmpty())
        edit.checkPicture = IconTheme::icon(QStringLiteral("delete"));
    column.setWidth(width);
    // Used for the selected state as well, so selecting cells does not hide the room's colour.
    const QColor room = colourFromNumber(window.getroomcolor(i).toLongLong());
    column.style().backColour = room;
    column.style().selectedBackColour = room;
}

// The chosen lesson: a black header and the column marked down every row.
void paintChosen(GridLevel& level, int c)
{
    GridStyle& header = level.headerCell(c).style();
    header.backColour = kBlack;
    header.textColour = kWhite;
    level.column(c).style().highlight = GridHighlight::Column;
}

} // namespace

// Hours above 12 lose 12: 18:05 gives "6:05", while 12:30 stays "12:30". No AM or PM is added.
QString timeText12(const QTime& time)
{
    int hour = time.hour();
    if (hour > 12)
        hour -= 12;
    return QString::number(hour) + time.toString(QStringLiteral(":mm"));
}

// The year and month of monthDate decide which columns are built; its day decides which lesson
// starts out chosen.
void monthlist_init(Grid& grid, frmMonth& window, const QDate& monthDate, cformdefault& layout)
{
    listStyle(grid, false, false);
    grid.clear();
    // A month without a lesson on the picker's day has no chosen lesson.
    grid.setTag(QStringLiteral("0"));
    // No header tag of an earlier month is left to be found.
    window.datalist.clear();
    // A layout that already has a sort keeps it. The default is added here but takes effect in
    // setsorting() at the end, once the columns exist.
    if (layout.numsort == 0) {
        layout.addsort(QStringLiteral("endoflisttag"), 0);
        layout.addsort(QStringLiteral("firstname"), 0);
        layout.addsort(QStringLiteral("lastname"), 0);
    }

    GridLevel& level = grid.allLevels();
    fixedColumns(level, layout);
    // The fixed columns no one has sized show their captions whole.
    if (GridView* view = GridView::viewOf(grid)) {
        // Column 0 is left out so that it keeps its zero width.
        QList<int> fixed;
        for (int c = 1; c < kMonthFixedCols; ++c)
            fixed << c;
        ListCode::fitcolumns(*view, &layout, fixed);
    }
    window.fixedcols = kMonthFixedCols;
    // One width serves all the lesson columns: the layout's stored one when it is above 0, else
    // the default.
    double lessonWidth = kLessonWidth;
    if (layout.colwidth(kLessonWidthSlot) > 0)
        lessonWidth = layout.colwidth(kLessonWidthSlot);

    const QDate first(monthDate.year(), monthDate.month(), 1);
    if (window.numtimes() < 1) {
        noClassesColumn(grid, level);
    } else {
        int next = kMonthFixedCols;
        // Matches no real week number, so the first lesson of the month also gets a separator
        // before it. A week without lessons gets none.
        qint64 lastWeek = -1;
        bool chosen = false;
        for (QDate day = first; day.month() == first.month(); day = day.addDays(1)) {
            for (int i = 0; i < window.numtimes(); ++i) {
                if (!window.testitem(i, day))
                    continue;
                const qint64 week = sundayWeek(day);
                if (week != lastWeek) {
                    lastWeek = week;
                    // The column must exist before it is styled, so the count grows by one just
                    // ahead of each separator or lesson.
                    level.setColumnCount(next + 1);
                    separatorColumn(level, next++);
                }
                level.setColumnCount(next + 1);
                lessonColumn(level, window, next, i, day, lessonWidth);
                // With several lessons on that day, the first one is chosen and the others stay
                // plain.
                if (day == monthDate && !chosen) {
                    paintChosen(level, next);
                    grid.setTag(QString::number(next));
                    chosen = true;
                }
                ++next;
            }
        }
    }
    layout.setsorting(grid, level);
}

// Needs the column's class time key to be set already. When no cancellation is found the slot is
// left as it was, so the caller clears it beforehand.
void findCancellation(frmMonth& window, int column, const QDate& lessonDate)
{
    const Attendance::LessonException found =
        Attendance::lessonCancellation(window.cancellations.classk(column), lessonDate);
    if (found.k.isEmpty())
        return;
    window.cancellations.setK(column, found.k);
    window.cancellations.setReason(column, found.reason);
}

int chosenMonthCol(const Grid& grid)
{
    // An empty, non-numeric or negative tag counts as no choice, the same as 0, which is never a
    // lesson column.
    bool ok = false;
    const int column = grid.tag().trimmed().toInt(&ok);
    return ok && column > 0 ? column : 0;
}

void selectMonthCol(Grid& grid, int column)
{
    // The earlier state is put back at the end, so a caller that had already switched redrawing
    // off finds it still off.
    const bool redraw = grid.redraw();
    grid.setRedraw(false);
    GridLevel& level = grid.allLevels();
    // Wraps the two paint steps separately, so an old column that no longer exists does not keep
    // the new one from being marked.
    const auto skipping = [](const std::function<void()>& step) {
        try {
            step();
        } catch (const GridError& e) {
            // A column that is not there has no header to paint.
            qCInfo(lcUi).noquote()
                << "month grid: a chosen lesson column was passed over:" << e.message();
        }
    };
    const int old = chosenMonthCol(grid);
    if (old > 0) {
        skipping([&] {
            GridStyle& header = level.headerCell(old).style();
            // Column 1 is a fixed column and is never painted as chosen, so its header supplies
            // the ordinary colours to go back to.
            const GridStyle& plain = level.headerCell(1).style();
            header.backColour = plain.backColour;
            header.textColour = plain.textColour;
            level.column(old).style().highlight = GridHighlight::None;
        });
    }
    // Overwrites the old number, which therefore had to be read first. Passing 0 clears the
    // choice: the old column is unpainted and no other is marked.
    grid.setTag(QString::number(column));
    if (column > 0)
        skipping([&] { paintChosen(level, column); });
    grid.touchStyles();
    grid.refresh();
    // A grid without a view, or one shown in another kind of window, has no lesson count to update
    // and skips this.
    if (auto* window = qobject_cast<frmMonth*>(
            GridView::viewOf(grid) ? GridView::viewOf(grid)->window() : nullptr))
        window->updatelessoncount();
    grid.setRedraw(redraw);
}

} // namespace ListCode
