// The events window's member grid: one row per entrant with the grade held, the result, the
// venue and a tick column per check-box requirement, flagged members in red, and the venue
// filter on every row.
#include "core/ui/WindowFactory.h"
#include "grading/ui/frmEvent.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"
#include "platform/grid/ui/GridView.h"
#include "tests/grading/GradingSchool.h"

#include <QLabel>

class EntrantGridTest : public GradingSchool
{
protected:
    void SetUp() override
    {
        GradingSchool::SetUp();
        m_event =
            gradingEvent(QStringLiteral("Spring grading"), QDateTime({2024, 11, 23}, {10, 0}), 60);
        db().execNative("INSERT INTO belts (db, k, art, level, description) VALUES "
                        "('HQ', 'HQ.yellow', 'HQ.karate', 1, 'Yellow'), ('HQ', 'HQ.green', "
                        "'HQ.karate', 2, 'Green')");
        db().execNative("INSERT INTO Members (db, k, [Membership Number], [Given Names], Surname) "
                        "VALUES ('HQ', 'HQ.ann', '101', 'Ann', 'Lee'), ('HQ', 'HQ.bob', ' ', "
                        "'Bob', 'Ng')");
        db().execNative("INSERT INTO datareq (student, field) VALUES ('HQ.bob', 'Email')");
        db().execNative("INSERT INTO gradings (db, k, [membership number], artk, grading, [when], "
                        "result, [dojang applied]) VALUES "
                        "('HQ', 'HQ.old', 'HQ.ann', 'HQ.karate', 'HQ.before', 45000, "
                        "'HQ.yellow', NULL), "
                        "('HQ', 'HQ.e1', 'HQ.ann', 'HQ.karate', ?, 45619, 'HQ.green', 'HQ.north'), "
                        "('HQ', 'HQ.e2', 'HQ.bob', 'HQ.karate', ?, 45619, NULL, NULL)",
                        {m_event, m_event});
        db().execNative(
            "INSERT INTO [grading requirements] (db, k, name, [type], [order], grading, "
            "width) VALUES ('HQ', 'HQ.kata', 'Kata', 'cbox', 0, ?, 900), ('HQ', "
            "'HQ.fee', 'Fee', 'fee', 1, ?, NULL), ('HQ', 'HQ.forms', 'Forms', 'cbox', "
            "2, ?, NULL)",
            {m_event, m_event, m_event});
        db().execNative("INSERT INTO [grading submissions] (db, grading, student, item, [value]) "
                        "VALUES ('HQ', ?, 'HQ.ann', 'HQ.kata', '1'), ('HQ', ?, 'HQ.ann', "
                        "'HQ.forms', '2'), ('HQ', ?, 'HQ.ann', 'HQ.fee', '1')",
                        {m_event, m_event, m_event});
    }

    frmEvent* window()
    {
        auto* w = new frmEvent;
        w->show();
        w->setevent(m_event);
        w->inited();
        return w;
    }
    static int rowOf(const Grid& g, const QString& member)
    {
        for (int row = 0; row < g.rowCount(); ++row) {
            if (g.text(row, "memberk") == member)
                return row;
        }
        return -1;
    }

    QString m_event;
};

TEST_F(EntrantGridTest, EachEntrantShowsTheGradeHeldTheResultAndTheTicks)
{
    frmEvent* w = window();
    Grid& g = w->listView()->grid();
    GridLevel& level = g.topLevel().columnsOwner();
    ASSERT_EQ(level.columnCount(), 9); // the fee requirement gets no column
    EXPECT_EQ(level.column(7).caption(), "Kata");
    EXPECT_EQ(level.column(7).width(), 900);
    EXPECT_EQ(level.column(8).caption(), "Forms");
    EXPECT_EQ(level.column(8).width(), 600);
    ASSERT_EQ(g.rowCount(), 2);
    EXPECT_EQ(w->panel(1)->text(), "2 students");

    const int ann = rowOf(g, "HQ.ann");
    ASSERT_GE(ann, 0);
    EXPECT_EQ(g.text(ann, "k"), "HQ.e1");
    EXPECT_EQ(g.text(ann, "grade"), "HQ.yellow");
    EXPECT_EQ(g.text(ann, "level"), "1");
    EXPECT_EQ(g.text(ann, "result"), "HQ.green");
    EXPECT_EQ(g.text(ann, "resultsort"), "2");
    EXPECT_EQ(g.cell(ann, 7).check(), Qt::Checked);
    EXPECT_EQ(g.cell(ann, 8).check(), Qt::PartiallyChecked); // 2: shown blank
    EXPECT_FALSE(g.cellView(ann, 1).look.bold);

    const int bob = rowOf(g, "HQ.bob");
    ASSERT_GE(bob, 0);
    EXPECT_EQ(g.text(bob, "grade"), "-1");
    EXPECT_EQ(g.text(bob, "level"), "-1");
    EXPECT_FALSE(g.hasValue(bob, "result"));
    EXPECT_EQ(g.text(bob, "resultsort"), "-1");
    EXPECT_TRUE(g.cellView(bob, 2).picture.isNull());
    // Information is required of Bob and his number is blank.
    EXPECT_EQ(g.cellView(bob, 1).text, "?");
    EXPECT_TRUE(g.cellView(bob, 1).look.bold);
    EXPECT_EQ(g.cellView(bob, 1).look.textColour, QColor(Qt::red));
    // "ALL" shows the entrant without a venue too.
    EXPECT_TRUE(g.isRowShown(bob));
    EXPECT_TRUE(g.isRowShown(ann));
}

TEST_F(EntrantGridTest, AMemberWhoseRecordsAreNotTogetherGetsASecondRow)
{
    frmEvent* w = window();
    auto requirements = db().openNative(
        "SELECT 'cbox' AS [type], 'HQ.kata' AS k, NULL AS width, 'Kata' AS name UNION ALL "
        "SELECT 'cbox', 'HQ.forms', 700, 'Forms'");
    const char* columns =
        "SELECT '%1' AS [first], '%2' AS [grading details.members.k], 'HQ.x' AS gradingk, "
        "'1' AS [Membership Number], 0 AS req, NULL AS [last photo], NULL AS Grade, NULL AS "
        "beltk, NULL AS Level, NULL AS dojang, '%1' AS [Given Names], '' AS Surname, NULL AS "
        "Result, NULL AS Resultsort, 0 AS countorders, '%3' AS item, '%4' AS value";
    const QString sql =
        QString::fromLatin1(columns).arg("Ann", "HQ.ann", "HQ.kata", "1") + " UNION ALL " +
        QString::fromLatin1(columns).arg("Ann", "HQ.ann", "HQ.forms", "1") + " UNION ALL " +
        QString::fromLatin1(columns).arg("Bob", "HQ.bob", "HQ.kata", "0") + " UNION ALL " +
        QString::fromLatin1(columns).arg("Ann", "HQ.ann", "HQ.none", "1");
    auto details = db().openNative(sql);
    w->event_repopulate(*requirements, *details, QStringLiteral("HQ.karate"),
                        QStringLiteral("ALL"));
    Grid& g = w->listView()->grid();
    QStringList rows;
    for (int row = 0; row < g.rowCount(); ++row)
        rows << g.rowText(row) + "|" + QString::number(g.cell(row, 7).check()) + "|" +
                    QString::number(g.cell(row, 8).check());
    rows.sort();
    EXPECT_EQ(rows, QStringList({"Ann|0|0", "Ann|2|2", "Bob|0|0"}));
}

TEST_F(EntrantGridTest, AnEntrysGradingFeesOpenUnderItsRowAndStayOpenThroughAReload)
{
    db().execNative("INSERT INTO [order] (db, k, [membership number], [order date]) VALUES "
                    "('HQ', 'HQ.o1', 'HQ.ann', 45619)");
    db().execNative("INSERT INTO [order items] (db, k, [order], buy, description, [supply date], "
                    "suppliercode, locationk) VALUES ('HQ', 'HQ.fee1', 'HQ.o1', 15, 'Grading "
                    "fee', 45619, 'grading', 'HQ.e1'), ('HQ', 'HQ.other', 'HQ.o1', 15, 'Other "
                    "entry', 45619, 'grading', 'HQ.elsewhere')");
    frmEvent* w = window();
    Grid& g = w->listView()->grid();
    int ann = rowOf(g, "HQ.ann");
    ASSERT_GE(ann, 0);
    EXPECT_EQ(g.childState(ann), Grid::ChildrenToLoad);
    EXPECT_NE(g.childState(rowOf(g, "HQ.bob")), Grid::ChildrenToLoad);

    w->expandchild(ann);
    ASSERT_EQ(g.childCount(ann), 1);
    const int fee = g.childRow(ann, 0);
    EXPECT_EQ(g.text(fee, "is"), "Order");
    EXPECT_EQ(g.text(fee, "k"), "HQ.fee1");

    w->reloadevent();
    ann = rowOf(g, "HQ.ann");
    ASSERT_GE(ann, 0);
    EXPECT_TRUE(g.isExpanded(ann));
    EXPECT_EQ(g.childCount(ann), 1);
}
