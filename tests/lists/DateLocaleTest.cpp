// The user's date order and separator, the display formats and the date controls that take them,
// and the one short and long form every date box and list shows.
#include "core/ui/WindowKinds.h"
#include "lists/mLocale.h"
#include "lists/ui/mLocaleControls.h"
#include "platform/base/DateFormats.h"
#include "platform/calendar/ui/DateCalendar.h"
#include "platform/datepicker/ui/DateBox.h"
#include "platform/datepicker/ui/DatePicker.h"
#include "platform/db/JetFormat.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"
#include "tests/support/KindStandIns.h"
#include "tests/support/TalvoraTest.h"

#include <QDateEdit>
#include <QLabel>
#include <QStyleOptionViewItem>
#include <QWidget>
#include <memory>

namespace {

// A window of a kind whose date controls the kind names.
template <class Interface> class KindWidget : public QWidget, public KindStandIn<Interface>
{
};

} // namespace

// The order, separator and formats are held by mLocale for the whole process, not by an object of
// the test, so they are reset after each test. Without that a later test would start with the
// conventions of the last locale used here.
class DateLocaleTest : public TalvoraTest
{
protected:
    void TearDown() override
    {
        mLocale::reset();
        TalvoraTest::TearDown();
    }
};

TEST_F(DateLocaleTest, OrdersSeparatorsAndDisplayFormats)
{
    struct Case
    {
        QLocale locale;
        // 0 puts the month first, 1 the day and 2 the year.
        int order;
        QString separator;
        QString format;
        // Left empty for the German and Hungarian cases, which skips the check of the list text.
        QString july3; // 3 July 2009 as lists show it
        QString entry; // as a date control shows it
    };
    // Great Britain and Germany share the day-first order but not the separator, and Canada and
    // Hungary likewise with the year first, so an order guessed from the separator, or the other
    // way round, would fail here.
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), 0, QStringLiteral("/"),
         QStringLiteral("mmm d yyyy"), QStringLiteral("Jul 3 2009"), QStringLiteral("07/03/2009")},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), 1, QStringLiteral("/"),
         QStringLiteral("d mmm yyyy"), QStringLiteral("3 Jul 2009"), QStringLiteral("03/07/2009")},
        {QLocale(QLocale::German, QLocale::Germany),
         1,
         QStringLiteral("."),
         QStringLiteral("d mmm yyyy"),
         {},
         QStringLiteral("03.07.2009")},
        {QLocale(QLocale::English, QLocale::Canada), 2, QStringLiteral("-"),
         QStringLiteral("yyyy mmm d"), QStringLiteral("2009 Jul 3"), QStringLiteral("2009-07-03")},
        {QLocale(QLocale::Hungarian, QLocale::Hungary),
         2,
         QStringLiteral("."),
         QStringLiteral("yyyy mmm d"),
         {},
         QStringLiteral("2009.07.03")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        mLocale::initLocale(c.locale);
        // The short date is the locale's own Qt pattern, unchanged. The display format follows the
        // order instead: Great Britain and Germany both get "d mmm yyyy" although their short
        // patterns differ.
        EXPECT_EQ(mLocale::gShortDate(), c.locale.dateFormat(QLocale::ShortFormat));
        EXPECT_EQ(mLocale::gLocaleOrder(), c.order);
        EXPECT_EQ(mLocale::gDateOrder(), c.order);
        EXPECT_EQ(mLocale::gDateSep(), c.separator);
        EXPECT_EQ(mLocale::gDateFormat(), c.format);
        if (!c.july3.isEmpty()) {
            EXPECT_EQ(mLocale::formatDate(QDate(2009, 7, 3)), c.july3);
        }

        QDateEdit control(QDate(2009, 7, 3));
        mLocale::applyDateLocale(&control);
        EXPECT_EQ(control.text(), c.entry);
        // Only the display may change. If the text were read back in the wrong order, 03/07/2009
        // would turn from 3 July into 7 March.
        EXPECT_EQ(control.date(), QDate(2009, 7, 3));
    }
}

TEST_F(DateLocaleTest, UserDefaultLocaleAndUnknownOrders)
{
    mLocale::initLocale(); // the tests' default locale is en_US
    EXPECT_EQ(mLocale::gDateFormat(), QStringLiteral("mmm d yyyy"));

    mLocale::initLocale(QLocale(QLocale::German, QLocale::Germany));
    // 5 is no known order. Once setDateFormat has run, the date order is 1 and the format is the
    // day-first one, so an unknown number never leaves the format empty here.
    mLocale::setLocaleOrder(5);
    mLocale::setDateFormat();
    EXPECT_EQ(mLocale::gDateOrder(), 1);
    EXPECT_EQ(mLocale::gDateFormat(), QStringLiteral("d mmm yyyy"));

    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // An unknown item number gives empty text rather than an error, while LOCALE_IDATE gives the
    // order as a digit.
    EXPECT_EQ(mLocale::localeInfo(us, 12345), QString());
    EXPECT_EQ(mLocale::localeInfo(us, mLocale::LOCALE_IDATE), QStringLiteral("0"));

    // The order falls back to 0, which is also the number for month first, so it is the empty
    // format and separator that tell an unset locale from en_US.
    mLocale::reset();
    EXPECT_EQ(mLocale::gLocaleOrder(), 0);
    EXPECT_TRUE(mLocale::gDateFormat().isEmpty());
    EXPECT_TRUE(mLocale::gDateSep().isEmpty());
}

TEST_F(DateLocaleTest, WindowsApplyToTheirDateControls)
{
    mLocale::initLocale(QLocale(QLocale::German, QLocale::Germany));
    QWidget contract;
    // The kind decides which object names count as date controls. For a contract these are vfrom
    // and vto; "notes" is a QDateEdit too but is not among them.
    WindowKinds::mark(&contract, ContractKind);
    auto* ddate = new QDateEdit(QDate(2009, 7, 3), &contract);
    ddate->setObjectName(QStringLiteral("vfrom"));
    auto* dsent = new QDateEdit(QDate(2009, 7, 3), &contract);
    dsent->setObjectName(QStringLiteral("vto"));
    // One control opens a calendar and the other does not; both must take the format.
    dsent->setCalendarPopup(true);
    auto* other = new QDateEdit(QDate(2009, 7, 3), &contract);
    other->setObjectName(QStringLiteral("notes"));
    // Read before the locale is applied, so that the unlisted control can be compared with its own
    // earlier format.
    const QString otherFormat = other->displayFormat();

    // The result is the number of controls changed.
    EXPECT_EQ(mLocale::applyDateLocaleTo(&contract), 2);
    EXPECT_EQ(ddate->text(), QStringLiteral("03.07.2009"));
    EXPECT_EQ(dsent->text(), QStringLiteral("03.07.2009"));
    EXPECT_EQ(other->displayFormat(), otherFormat);
    // Without a kind there are no names to look for, so the date control inside stays as it is and
    // the count is 0.
    QWidget noKind;
    new QDateEdit(QDate(2009, 7, 3), &noKind);
    EXPECT_EQ(mLocale::applyDateLocaleTo(&noKind), 0);

    QWidget todo;
    WindowKinds::mark(&todo, TodoKind);
    auto* newTask = new QDateEdit(QDate(2009, 7, 3), &todo);
    newTask->setObjectName(QStringLiteral("ctDropDateNewTask"));
    EXPECT_EQ(mLocale::applyDateLocaleTo(&todo), 1);
    EXPECT_EQ(newTask->text(), QStringLiteral("03.07.2009"));
}

TEST_F(DateLocaleTest, WindowsApplyToTheirDateCalendars)
{
    const struct
    {
        QLocale locale;
        DateOrder order;
        QString separator;
        QString text;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), DateOrder::MonthDayYear,
         QStringLiteral("/"), QStringLiteral("07/03/2009")},
        {QLocale(QLocale::German, QLocale::Germany), DateOrder::DayMonthYear, QStringLiteral("."),
         QStringLiteral("03.07.2009")},
        {QLocale(QLocale::Hungarian, QLocale::Hungary), DateOrder::YearMonthDay,
         QStringLiteral("."), QStringLiteral("2009.07.03")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        mLocale::initLocale(c.locale);
        KindWidget<ClassTimeEditor> editor;
        WindowKinds::mark(&editor, ClassNameKind);
        auto* vstart = new DateCalendar(&editor);
        vstart->setObjectName(QStringLiteral("vstart"));
        // Set before the locale is applied, so the label checked at the end of the loop has to be
        // written anew when the order changes.
        vstart->setDate(QDate(2009, 7, 3));
        auto* vend = new DateCalendar(&editor);
        vend->setObjectName(QStringLiteral("vend"));
        auto* other = new DateCalendar(&editor);
        other->setObjectName(QStringLiteral("other"));

        EXPECT_EQ(mLocale::applyDateLocaleTo(&editor), 2);
        EXPECT_EQ(vstart->dateOrder(), c.order);
        EXPECT_EQ(vstart->dateSeparator(), c.separator);
        // vend was given no date and takes the order all the same.
        EXPECT_EQ(vend->dateOrder(), c.order);
        EXPECT_EQ(other->dateSeparator(), QStringLiteral("/"))
            << "a calendar not listed keeps its own";
        EXPECT_EQ(vstart->findChild<QLabel*>(QStringLiteral("dateText"))->text(), c.text);
    }

    KindWidget<HolidayEditor> holiday;
    WindowKinds::mark(&holiday, HolidayKind);
    auto* vmonth = new DateCalendar(&holiday);
    vmonth->setObjectName(QStringLiteral("vmonth"));
    // The locale is still the Hungarian one from the last pass of the loop, hence the year first.
    EXPECT_EQ(mLocale::applyDateLocaleTo(&holiday), 1);
    EXPECT_EQ(vmonth->dateOrder(), DateOrder::YearMonthDay);
}

// One day in one session: the date boxes, a list's "Short Date" cells and its in-place date
// editor show the same numbers, and the long form is the same wherever a list spells the month.
TEST_F(DateLocaleTest, EveryDateShowsInTheProgramsShortAndLongForm)
{
    const struct
    {
        QLocale locale;
        QString shortText;
        QString longText;
    } cases[] = {
        // A desktop without a language: its short format spells the month between blanks.
        {QLocale::c(), QStringLiteral("03/07/2009"), QStringLiteral("3 Jul 2009")},
        {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("07/03/2009"),
         QStringLiteral("Jul 3 2009")},
        {QLocale(QLocale::English, QLocale::Canada), QStringLiteral("2009-07-03"),
         QStringLiteral("2009 Jul 3")},
    };
    const QDate day(2009, 7, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        mLocale::initLocale(c.locale);

        // Nothing applies the locale to this picker: its box has to find the short form by itself
        // from what initLocale has set.
        DatePicker picker;
        picker.setValue(day);
        EXPECT_EQ(picker.findChild<DateBox*>(QStringLiteral("date"))->text(), c.shortText);

        GridView list;
        GridLevel& level = list.grid().allLevels();
        level.setColumnCount(3);
        level.column(1).setKey(QStringLiteral("when"));
        // The format names carry stars and must still be recognised. For Canada the short one
        // gives 2009-07-03 and the medium one 2009 Jul 3.
        level.column(1).style().format = QStringLiteral("*Short Date*");
        // This edit kind makes the delegate create a DateBox for the column, which the cast
        // further down relies on.
        level.column(1).style().edit.kind = GridEditSettings::Date;
        level.column(2).setKey(QStringLiteral("since"));
        level.column(2).style().format = QStringLiteral("*Medium Date*");
        const int row = list.grid().addRow(QString());
        list.grid().setValue(row, QStringLiteral("when"), day);
        list.grid().setValue(row, QStringLiteral("since"), day);
        // The cells are read through the view's model, so pending changes of the grid are flushed
        // to it first.
        list.grid().flushView();
        EXPECT_EQ(list.model()->index(0, 1).data(Qt::DisplayRole).toString(), c.shortText);
        EXPECT_EQ(list.model()->index(0, 2).data(Qt::DisplayRole).toString(), c.longText);
        EXPECT_EQ(mLocale::formatDate(day), c.longText);

        QWidget editorParent;
        // Declared after its parent, so the editor is destroyed first and takes itself off the
        // parent. In the other order the parent would delete it and the pointer would delete it
        // again.
        const std::unique_ptr<QWidget> editor(list.itemDelegate()->createEditor(
            &editorParent, QStyleOptionViewItem(), list.model()->index(0, 1)));
        auto* box = qobject_cast<DateBox*>(editor.get());
        ASSERT_NE(box, nullptr);
        // createEditor only builds the box; the date of the cell arrives with this call.
        list.itemDelegate()->setEditorData(box, list.model()->index(0, 1));
        EXPECT_EQ(box->text(), c.shortText);
    }

    // Without the user's conventions the platform's own formats stand.
    mLocale::reset();
    // The pattern is kept in DateFormats, outside mLocale, and the reset has to clear it there as
    // well.
    EXPECT_TRUE(DateFormats::shortPattern().isEmpty());
    // With no pattern set, "Short Date" falls back to the short format of the locale passed in,
    // which spells the month. After initLocale the same C locale gave 03/07/2009.
    EXPECT_EQ(Db::jetFormat(day, QStringLiteral("Short Date"), QLocale::c()).toString(),
              QStringLiteral("3 Jul 2009"));
}
