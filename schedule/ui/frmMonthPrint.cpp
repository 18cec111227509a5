// The printed attendance sheet: the month grid handed to attendprint, which the sheet's reports
// read, before such a report runs.
#include "core/ui/BusyPointer.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"
#include "schedule/AttendPrint.h"
#include "schedule/ui/MonthColumns.h"
#include "schedule/ui/frmMonth.h"

#include <QLoggingCategory>

void frmMonth::rebuildAttendMatrix()
{
    BusyPointer busy;
    Attendance::writeSheet(month(), sheetMarks());
    // A sheet without the members missing from the grid still prints what the grid holds.
    try {
        Attendance::addUnlistedMembers(selecteddojang(), selectedart(), month(), lessonTags());
    } catch (const talvora::Error& e) {
        qCWarning(lcUi).noquote()
            << "attendance sheet: the members without attendance were not added:" << e.message();
    }
}

QStringList frmMonth::lessonTags() const
{
    // The grid's own columns: the tags kept from a month shown before are not this month's,
    // and a month without classes keeps the columns it last had out of sight.
    QStringList tags;
    if (selectedclass().isEmpty())
        return tags;
    const GridLevel& level = grid().allLevels();
    for (int c = std::max(fixedcols, 1); c < level.columnCount(); ++c) {
        int day = 0;
        QString classTime;
        const QString tag = grid().headerView(c).look.tag;
        if (level.column(c).style().tag != ListCode::kSeparatorTag &&
            Attendance::splitLessonTag(tag, day, classTime))
            tags << tag;
    }
    return tags;
}

std::vector<Attendance::SheetMark> frmMonth::sheetMarks()
{
    std::vector<Attendance::SheetMark> marks;
    Grid& g = grid();
    const GridLevel& level = g.allLevels();
    for (int i = 0; i < g.topRowCount() && !selectedclass().isEmpty(); ++i) {
        const int row = g.topRow(i);
        const bool first = i == 0;
        const bool member = g.text(row, QStringLiteral("is")) == QLatin1String("Student");
        for (int c = std::max(fixedcols, 1); c < level.columnCount(); ++c) {
            if (level.column(c).style().tag == ListCode::kSeparatorTag)
                continue;
            const QString tag = g.headerView(c).look.tag;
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
