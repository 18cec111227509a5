// The saved query of the grading events: one row per event with the text lists show for it,
// read the way the member window's events list reads it.
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "tests/support/SchemaTest.h"

#include <QDateTime>

class GradingCalendarViewTest : public SchemaTest
{
};

TEST_F(GradingCalendarViewTest, OneRowPerEventWithItsLabelKeyTimeAndCancellation)
{
    const QDateTime spring(QDate(2026, 4, 12), QTime(10, 30));
    const QDateTime autumn(QDate(2026, 9, 3), QTime(18, 0));
    const QDateTime winter(QDate(2026, 7, 1), QTime(9, 0));
    db().execNative(
        QStringLiteral("INSERT INTO [grading calendar] (db, k, Description, Venue, [date and "
                       "time], cancelled) VALUES ('HQ','HQ.e1','Spring grading','Glenelg',?,NULL),"
                       "('HQ','HQ.e2','Autumn grading',NULL,?,NULL),"
                       "('HQ','HQ.e3','Winter grading','Glenelg',?,46000.5)"),
        {spring, autumn, winter});

    const auto all = db().openRecordset(
        QStringLiteral("select label, k, [date and time], cancelled from gradingcal order by k"));
    QStringList read;
    for (; !all->eof(); all->moveNext())
        read << QStringList{all->text(QStringLiteral("label")), all->text(QStringLiteral("k")),
                            all->dateValue(QStringLiteral("date and time"))
                                .toString(QStringLiteral("yyyy-MM-dd hh:mm")),
                            all->textOr(QStringLiteral("cancelled"), QStringLiteral("-"))}
                    .join(u'|');
    EXPECT_EQ(read,
              (QStringList{"4/12/2026 - Spring grading @ Glenelg|HQ.e1|2026-04-12 10:30|-",
                           "9/3/2026 - Autumn grading @ |HQ.e2|2026-09-03 18:00|-",
                           "7/1/2026 - Winter grading @ Glenelg|HQ.e3|2026-07-01 09:00|46000.5"}));

    // As the events list of a year asks for it: the live events, in date order.
    const auto year = db().openRecordset(
        QStringLiteral("select * from gradingcal where year([date and time])=? and cancelled is "
                       "null order by [date and time]"),
        {2026});
    QStringList keys;
    for (; !year->eof(); year->moveNext())
        keys << year->text(QStringLiteral("k"));
    EXPECT_EQ(keys, (QStringList{"HQ.e1", "HQ.e2"}));
}
