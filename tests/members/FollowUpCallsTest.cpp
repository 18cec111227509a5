// The follow-up calls planned from the enrolment date, the red label of an overdue call, and the
// age beside the date of birth; today is 15 November 2024.
#include "platform/datepicker/ui/DateBox.h"
#include "platform/datepicker/ui/DatePicker.h"
#include "platform/db/Connection.h"
#include "platform/db/RowEditor.h"
#include "tests/members/StudentWindowFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// Sets dates in the pickers of a member window and reads back what the window works out from them:
// three planned calls, 14, 28 and 42 days after enrolment, the colour of a call's label, and the
// age text. A call follows the enrolment date only while it is automatic, which the tests
// recognise by its tooltip; a stored enrolment date or a day set by hand fixes it. The pickers are
// found by object name and call number, 0 to 2.
class FollowUpCallsTest : public StudentWindowTest
{
protected:
    void SetUp() override
    {
        StudentWindowTest::SetUp();
        // Bo enrolled on 1 March with no calls planned; Cy with neither.
        db().execNative(
            QStringLiteral("INSERT INTO members (db, k, [Given Names], Surname, Family, "
                           "[enrolment date]) VALUES ('HQ','HQ.m2','Bo','Lee','HQ.f1',?), "
                           "('HQ','HQ.m3','Cy','Lee','HQ.f1',NULL)"),
            {QDate(2024, 3, 1)});
    }

    static DatePicker* picker(QWidget* window, const char* name, int call)
    {
        return window->findChild<DatePicker*>(QLatin1String(name) + QLatin1Char('_') +
                                              QString::number(call));
    }
    static QList<QVariant> planned(QWidget* window)
    {
        QList<QVariant> dates;
        for (int call = 0; call < 3; ++call)
            dates << picker(window, "callSched", call)->value();
        return dates;
    }
    static void enrol(QWidget* window, const QDate& day)
    {
        child<DatePicker>(window, "denroll")->setDate(day);
    }
    static QColor colourOf(QWidget* window, int call)
    {
        return window->findChild<QLabel*>(QStringLiteral("callLabel_%1").arg(call))
            ->palette()
            .color(QPalette::WindowText);
    }
    // An invalid day becomes an empty QVariant, because QVariant(QDate()) still carries a type and
    // would not equal the value of an empty picker.
    static QList<QVariant> dates(std::initializer_list<QDate> days)
    {
        QList<QVariant> list;
        for (const QDate& day : days)
            list << (day.isValid() ? QVariant(day) : QVariant());
        return list;
    }
};

const QString kAutomaticTip = QStringLiteral(
    "This will currently update automatically if the Enrolment Date field is updated.");
const QString kFixedTip =
    QStringLiteral("This has been saved or manually set and will not change if the Enrolment "
                   "Date field is updated.");

TEST_F(FollowUpCallsTest, ANewMembersCallsFollowTheEnrolmentDateUntilSetByHand)
{
    frmStudent* blank = open(QString());
    EXPECT_EQ(picker(blank, "callSched", 0)->toolTip(), kAutomaticTip);
    enrol(blank, QDate(2025, 1, 10));
    EXPECT_EQ(planned(blank), dates({QDate(2025, 1, 24), QDate(2025, 2, 7), QDate(2025, 2, 21)}));
    // The earliest planned day, 24 January 2025, lies after today, so no call is overdue.
    for (int call = 0; call < 3; ++call)
        EXPECT_EQ(colourOf(blank, call), QColor(Qt::black));
    EXPECT_EQ(picker(blank, "callSched", 0)->toolTip(), kAutomaticTip);

    // Fixes this call alone. With enrolment moved to 17 January, calls 0 and 2 go to 31 January
    // and 28 February, while call 1 keeps 1 February instead of taking 14 February.
    picker(blank, "callSched", 1)->setDate(QDate(2025, 2, 1));
    EXPECT_EQ(picker(blank, "callSched", 1)->toolTip(), kFixedTip);
    enrol(blank, QDate(2025, 1, 17));
    EXPECT_EQ(planned(blank), dates({QDate(2025, 1, 31), QDate(2025, 2, 1), QDate(2025, 2, 28)}));
}

TEST_F(FollowUpCallsTest, AStoredEnrolmentDateNeverPlansTheCallsAgain)
{
    frmStudent* bo = open(QStringLiteral("HQ.m2"));
    EXPECT_EQ(child<DatePicker>(bo, "denroll")->value(), QVariant(QDate(2024, 3, 1)));
    // Fixed although no call is planned: the stored enrolment date is enough, so the new date
    // below leaves all three pickers empty.
    EXPECT_EQ(picker(bo, "callSched", 2)->toolTip(), kFixedTip);
    enrol(bo, QDate(2024, 4, 1));
    EXPECT_EQ(planned(bo), dates({QDate(), QDate(), QDate()}));
}

TEST_F(FollowUpCallsTest, AMemberWithoutEnrolmentOrPlanGetsAllThreeCalls)
{
    frmStudent* cy = open(QStringLiteral("HQ.m3"));
    EXPECT_EQ(picker(cy, "callSched", 0)->toolTip(), kAutomaticTip);
    enrol(cy, QDate(2024, 10, 1));
    EXPECT_EQ(planned(cy), dates({QDate(2024, 10, 15), QDate(2024, 10, 29), QDate(2024, 11, 12)}));
    // All three are past and none was made.
    cy->selecttab(frmStudent::Contact);
    // Even the last of them, 12 November, is three days before today.
    for (int call = 0; call < 3; ++call)
        EXPECT_EQ(colourOf(cy, call), QColor(Qt::red));
}

TEST_F(FollowUpCallsTest, OnlyAnUnmadeCallPlannedBeforeTodayIsRed)
{
    struct Case
    {
        QDate planned;
        QDate made;
        QColor colour;
    };
    // Yesterday's call is red until it is made. One planned for today is not overdue yet, and an
    // empty plan has nothing to be late for.
    const Case cases[] = {
        {QDate(2024, 11, 14), QDate(), Qt::red},
        {QDate(2024, 11, 14), QDate(2024, 11, 14), Qt::black},
        {QDate(2024, 11, 15), QDate(), Qt::black},
        {QDate(), QDate(), Qt::black},
    };
    frmStudent* ann = open(annKey());
    ann->selecttab(frmStudent::Contact);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.planned.toString().toStdString());
        // The rounds share one window, so both dates are set in each. The third round has to empty
        // the day made in the second, or the label would be black for the wrong reason.
        picker(ann, "callMade", 0)->setDate(c.made);
        picker(ann, "callSched", 0)->setDate(c.planned);
        EXPECT_EQ(colourOf(ann, 0), c.colour);
    }
    EXPECT_TRUE(ann->tabinfo().changed(frmStudent::Contact));
}

TEST_F(FollowUpCallsTest, StoringWritesTheEnrolmentDateAndThePlanIntoTheRow)
{
    frmStudent* blank = open(QString());
    enrol(blank, QDate(2025, 1, 10));
    // A call emptied by hand has to reach the row as null and not be planned again as 21 February.
    picker(blank, "callSched", 2)->clear();
    blank->storefollowups();
    Db::RowEditor& row = blank->dbmember();
    EXPECT_EQ(row.dateValue(QStringLiteral("enrolment date")).date(), QDate(2025, 1, 10));
    // The columns are named by weeks after enrolment: CallSched2, CallSched4 and CallSched6 take
    // calls 0, 1 and 2.
    EXPECT_EQ(row.dateValue(QStringLiteral("CallSched2")).date(), QDate(2025, 1, 24));
    EXPECT_EQ(row.dateValue(QStringLiteral("CallSched4")).date(), QDate(2025, 2, 7));
    EXPECT_TRUE(row.isNull(QStringLiteral("CallSched6")));
}

TEST_F(FollowUpCallsTest, TheAgeShowsWholeYearsAndMonths)
{
    struct Case
    {
        QDate born;
        QString shown;
    };
    // Days left over are dropped: from 1 August 2017 to 15 November 2024 is 7 years, 3 months and
    // 14 days. Only the number 1 takes the singular, so 0 is written "0 years".
    const Case cases[] = {
        {QDate(2023, 10, 15), QStringLiteral("1 year 1 month")},
        {QDate(2022, 6, 15), QStringLiteral("2 years 5 months")},
        {QDate(2024, 4, 15), QStringLiteral("0 years 7 months")},
        {QDate(2017, 8, 1), QStringLiteral("7 years 3 months")},
        {QDate(), QString()},
    };
    frmStudent* ann = open(annKey());
    auto* born = child<DatePicker>(ann, "ddob");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        born->setDate(c.born);
        EXPECT_EQ(child<QLabel>(ann, "lblage")->text(), c.shown);
    }
    // A birth date after today is held at today, which gives an age of zero and not a negative
    // one.
    born->setDate(QDate(2025, 1, 1));
    EXPECT_EQ(born->date(), QDate(2024, 11, 15));
    EXPECT_EQ(child<QLabel>(ann, "lblage")->text(), QStringLiteral("0 years 0 months"));
}

// While the typed text is no day the box takes, no age is shown: the age of the last day it
// held is not the typed one's.
TEST_F(FollowUpCallsTest, TheAgeIsBlankWhileTheTypedBirthDateIsNoDay)
{
    frmStudent* ann = open(annKey());
    auto* born = child<DatePicker>(ann, "ddob");
    // The digits typed below are in the order day, month, year, so the format is set here and not
    // left to the locale.
    born->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // Gives the label an age first; a stale "7 years 3 months" would then show up after the bad
    // input.
    born->setDate(QDate(2017, 8, 1));
    QLineEdit* typed = born->findChild<DateBox*>()->lineEdit();
    // Typed as digits alone, over the whole text.
    const auto type = [&](const char* digits) {
        typed->selectAll();
        QTest::keyClicks(typed, QLatin1String(digits));
    };
    // No day; a day after today.
    for (const char* digits : {"31022015", "18102026"}) {
        SCOPED_TRACE(digits);
        type(digits);
        // Makes sure the box itself rejects the text, so that the blank label has the cause the
        // test is about.
        ASSERT_TRUE(born->typedNotADate());
        EXPECT_EQ(child<QLabel>(ann, "lblage")->text(), QString());
    }
    // A good day brings the age back while typing, with no Return. From 28 February 2015, 9 years
    // and 8 months are complete on 28 October 2024.
    type("28022015");
    EXPECT_EQ(child<QLabel>(ann, "lblage")->text(), QStringLiteral("9 years 8 months"));
}

TEST_F(FollowUpCallsTest, AStoredBirthDateShowsTheAgeOnOpening)
{
    db().execNative(QStringLiteral("UPDATE members SET DOB=? WHERE k='HQ.m1'"),
                    {QDate(2017, 8, 1)});
    frmStudent* ann = open(annKey());
    EXPECT_EQ(child<QLabel>(ann, "lblage")->text(), QStringLiteral("7 years 3 months"));
    // Filling in the stored date and working out the age must not count as an edit.
    EXPECT_FALSE(ann->dirty());
}

} // namespace
