// The date boxes of the program's dialogs, typed into as staff type: a day that does not exist
// ("31/02/2027" in the box's own form), or one of a year no stored date has ("05/03/0024"), stays
// as typed, is named when the user presses OK or Save, and nothing is stored; a real day is stored;
// and each box's own edge (a blank where it means no day, an end before the start) is taken or
// refused as the box says. A day is typed as staff type it, over the whole text, over part of it,
// after Home or after a click in the middle, whole, in digits alone or short: what is stored is the
// day typed, or the box is named and nothing stored.
#include "billing/ui/dlgcontractconfig.h"
#include "core/DataLinks.h"
#include "core/RoutinesUser.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/mLocale.h"
#include "members/ui/frmStudent.h"
#include "platform/datepicker/ui/DateBox.h"
#include "platform/datepicker/ui/DatePicker.h"
#include "platform/db/DateSerial.h"
#include "platform/querypanel/Query.h"
#include "reports/ui/QueryPanelEvents.h"
#include "reports/ui/dlgDateTimeEditor.h"
#include "settings/ui/frmtodo.h"
#include "tests/support/ContractSchoolTest.h"
#include "tests/support/PasteRoads.h"
#include "tests/support/ProgramWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

namespace {

// What the user types: a day in the box's own form, or nothing.
struct Typed
{
    const char* day = nullptr; // "yyyy-MM-dd" as the numbers of its fields, any of them wrong
    QString in(const DateBox& box) const
    {
        if (!day)
            return {};
        const QStringList parts = QString::fromLatin1(day).split(u'-');
        return QString(box.displayFormat())
            .replace(QStringLiteral("dd"), parts[2])
            .replace(QStringLiteral("MM"), parts[1])
            .replace(QStringLiteral("yyyy"), parts[0]);
    }
    void into(DateBox& box) const
    {
        box.lineEdit()->selectAll();
        if (!day) {
            QTest::keyClick(box.lineEdit(), Qt::Key_Delete);
            return;
        }
        QTest::keyClicks(box.lineEdit(), in(box).remove(QRegularExpression(QStringLiteral("\\D"))));
    }
};

const Typed kNoSuchDay{"2027-02-31"};
const Typed kRealDay{"2027-02-28"};
const Typed kBlank{};
const Typed kYearOfTwoDigits{"0024-03-05"};

QString isoOfSerial(const QString& serial)
{
    return serial.isEmpty() ? QString()
                            : Db::dateFromSerial(serial.toDouble()).toString(Qt::ISODate);
}

} // namespace

class TypedDatesTest : public ContractSchoolTest
{
protected:
    void SetUp() override
    {
        ContractSchoolTest::SetUp();
        school();
        locationsAndArt();
        Routines::setUser(QStringLiteral("HQ.1"));
        DataLinks::reloadlists();
        m_windows.emplace();
    }
    void TearDown() override
    {
        closeOpenWindows();
        m_windows.reset();
        ContractSchoolTest::TearDown();
    }

    // A box of the program: opened afresh, typed into by `type`, then OK or Save pressed, and the
    // window let go of; `stored` reads what the database or the query holds from it.
    struct Box
    {
        const char* caption;
        std::function<void(const std::function<void(DateBox&)>& type)> enter;
        std::function<QString()> stored;
    };

    // The contract requirement "Adult program", open-ended from 2024-09-01.
    Box requirementBox(const char* name, bool withEnd)
    {
        const QString key = school().adults;
        return {withEnd ? "Effective to" : "Effective from",
                [key, name, withEnd](const std::function<void(DateBox&)>& type) {
                    QPointer<dlgcontractconfig> dialog = new dlgcontractconfig;
                    dialog->setcontractrel(key);
                    dialog->show();
                    if (withEnd)
                        dialog->findChild<QCheckBox*>(QStringLiteral("chkeffectiveto"))->click();
                    type(*dialog->findChild<DateBox*>(QLatin1String(name)));
                    dialog->OKButton_Click();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    delete dialog; // refused: the dialog stays with what was typed
                },
                [this, key, withEnd] {
                    return isoOfSerial(
                        rows(withEnd ? "SELECT effectiveto FROM [Contract Config] WHERE "
                                       "contractconfigk = ?"
                                     : "SELECT effectivefrom FROM [Contract Config] WHERE "
                                       "contractconfigk = ?",
                             {key})
                            .value(0));
                }};
    }

    Box todoBox()
    {
        return {"Due Date",
                [](const std::function<void(DateBox&)>& type) {
                    QPointer<frmtodo> todo = new frmtodo;
                    todo->show();
                    todo->startNewTask();
                    QTest::keyClicks(todo->txtNewTask, QStringLiteral("Order belts"));
                    type(*todo->ctDropDateNewTask);
                    todo->cmdSave->click();
                    delete todo;
                },
                [this] { return isoOfSerial(rows("SELECT due FROM todo").value(0)); }};
    }

    // The query panel's value of a condition row, entered through its Date/Time dialog.
    Box queryValueBox()
    {
        return {"Date",
                [this](const std::function<void(DateBox&)>& type) {
                    QTimer::singleShot(0, [type] {
                        auto* dialog =
                            qobject_cast<dlgDateTimeEditor*>(QApplication::activeModalWidget());
                        ASSERT_NE(dialog, nullptr);
                        type(*dialog->dt());
                        dialog->OKButton()->click();
                        // Refused: the dialog stays with what was typed, and is given up.
                        if (dialog->isVisible())
                            dialog->CancelButton()->click();
                    });
                    QueryPanelEvents::editDateTimeValue(m_condition, 0, nullptr);
                },
                [this] { return isoOfSerial(m_condition.values.value(0)); }};
    }

    // Anna's Date of Birth in her member window, ticked first when it holds no day.
    Box dateOfBirthBox()
    {
        return {"Date of Birth",
                [this](const std::function<void(DateBox&)>& type) {
                    Routines::openstudent(school().anna, QString());
                    const QList<QWidget*> open = WindowFactory::loadedOfKind(StudentKind);
                    ASSERT_FALSE(open.isEmpty())
                        << dialogs().messages().value(0).text.toStdString();
                    QPointer<QWidget> window = open.last();
                    auto* born = window->findChild<DatePicker*>(QStringLiteral("ddob"));
                    if (born->isNull())
                        born->findChild<QCheckBox*>(QStringLiteral("tick"))->click();
                    type(*born->findChild<DateBox*>());
                    // OK waits while a box is refused; the window says why when asked.
                    auto* ok = window->findChild<QPushButton*>(QStringLiteral("Command1"));
                    if (ok->isEnabled())
                        ok->click();
                    else
                        window->findChild<QPushButton*>(QStringLiteral("cmdwrong"))->click();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    delete window;
                },
                [this] {
                    return isoOfSerial(
                        rows("SELECT dob FROM members WHERE k = ?", {school().anna}).value(0));
                }};
    }

    QueryPanel::QueryNode m_condition;
    std::optional<ProgramWindows> m_windows;
};

namespace {

// How staff put a day into a box that shows one.
enum class Way
{
    OverTheWholeText, // Ctrl+A, then the day
    OverAPart,        // the first two fields selected with the keys
    AfterHome,
    AfterAClickInTheMiddle
};

// The day in the box's order: whole with its separators, in digits alone, or with its day and
// month short ("4/10/2024").
enum class Form
{
    Whole,
    Digits,
    Short
};

QString typedAs(const DateBox& box, const QDate& day, Form form)
{
    QString pattern = box.displayFormat();
    if (form == Form::Short)
        pattern.replace(QStringLiteral("dd"), QStringLiteral("d"))
            .replace(QStringLiteral("MM"), QStringLiteral("M"));
    QString text = day.toString(pattern);
    if (form == Form::Digits)
        text.remove(QRegularExpression(QStringLiteral("\\D")));
    return text;
}

void typeAWay(DateBox& box, Way way, const QString& text)
{
    QLineEdit* edit = box.lineEdit();
    switch (way) {
    case Way::OverTheWholeText:
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        break;
    case Way::OverAPart:
        QTest::keyClick(edit, Qt::Key_Home);
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(edit, Qt::Key_Right, Qt::ShiftModifier);
        break;
    case Way::AfterHome:
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
        QTest::keyClick(edit, Qt::Key_Home);
        break;
    case Way::AfterAClickInTheMiddle:
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
        break;
    }
    QTest::keyClicks(edit, text);
}

} // namespace

TEST_F(TypedDatesTest, ADayTypedAsStaffTypeItIsStoredAsTypedOrItsBoxIsNamed)
{
    const QDate day(2024, 10, 4); // after the requirement's start, before the fixed today
    const QString adults = school().adults;
    // A member is saved with a family.
    db().execNative("INSERT INTO family (db, k, fname) VALUES ('HQ', 'HQ.fam', 'Smith')");
    db().execNative("UPDATE members SET family = 'HQ.fam' WHERE k = ?", {school().anna});
    const QStringList requirementAsBuilt =
        rows("SELECT effectivefrom, effectiveto FROM [Contract Config] WHERE contractconfigk = ?",
             {adults})
            .value(0)
            .split(u'|');
    const auto restore = [&] {
        db().execNative(
            "UPDATE [Contract Config] SET effectivefrom = ?, effectiveto = ? WHERE "
            "contractconfigk = ?",
            {requirementAsBuilt.value(0),
             requirementAsBuilt.value(1).isEmpty() ? QVariant() : requirementAsBuilt.value(1),
             adults});
        db().execNative("UPDATE members SET dob = NULL WHERE k = ?", {school().anna});
        db().execNative("DELETE FROM todo");
        m_condition = {};
    };
    const Box boxes[] = {requirementBox("vfrom", false), requirementBox("vto", true), todoBox(),
                         queryValueBox(), dateOfBirthBox()};
    const struct
    {
        Way way;
        const char* name;
        bool mayBeRefused; // what is typed may not fit from where it starts
    } ways[] = {
        {Way::OverTheWholeText, "over the whole text", false},
        {Way::OverAPart, "over a part", false},
        {Way::AfterHome, "after Home", false},
        {Way::AfterAClickInTheMiddle, "after a click in the middle", true},
    };
    const struct
    {
        Form form;
        const char* name;
    } forms[] = {{Form::Whole, "whole"}, {Form::Digits, "in digits"}, {Form::Short, "short"}};
    // Days first and months first, each with its separator.
    const QLocale locales[] = {QLocale(QLocale::English, QLocale::UnitedKingdom),
                               QLocale(QLocale::English, QLocale::UnitedStates)};
    const auto localeBack = qScopeGuard([] { mLocale::reset(); });
    for (const QLocale& locale : locales) {
        mLocale::initLocale(locale);
        for (const Box& box : boxes) {
            for (const auto& way : ways) {
                for (const auto& form : forms) {
                    SCOPED_TRACE(std::string(box.caption) + ", " + form.name + " " + way.name +
                                 " in " + locale.name().toStdString());
                    restore();
                    const QString before = box.stored();
                    dialogs().clear();
                    QString typed;
                    box.enter([&](DateBox& shown) {
                        typed = typedAs(shown, day, form.form);
                        typeAWay(shown, way.way, typed);
                    });
                    const QString stored = box.stored();
                    if (dialogs().messages().isEmpty()) {
                        EXPECT_EQ(stored, day.toString(Qt::ISODate))
                            << "typed " << typed.toStdString();
                        continue;
                    }
                    EXPECT_TRUE(way.mayBeRefused)
                        << dialogs().messages().first().text.toStdString();
                    EXPECT_TRUE(dialogs().messages().first().text.startsWith(
                        QStringLiteral("The %1 ").arg(QLatin1String(box.caption))))
                        << dialogs().messages().first().text.toStdString();
                    EXPECT_EQ(stored, before) << "nothing stored";
                }
            }
        }
    }
}

TEST_F(TypedDatesTest, ADayThatDoesNotExistOrCannotBeKeptIsNamedAndNothingStoredARealDayIsStored)
{
    struct Case
    {
        Box box;
        Typed typed;
        const char* refusedAs; // the message's title; null when taken
        const char* stored;    // what is stored afterwards
    };
    const Case cases[] = {
        {requirementBox("vto", true), kNoSuchDay, "Not a date", ""},
        // The end may not come before the start, 2024-09-01.
        {requirementBox("vto", true), Typed{"2024-08-31"}, "Date too early", ""},
        // A year no stored date can have is named, never stored as another year.
        {requirementBox("vto", true), kYearOfTwoDigits, "Year not kept", ""},
        {requirementBox("vto", true), kRealDay, nullptr, "2027-02-28"},
        {requirementBox("vfrom", false), kNoSuchDay, "Not a date", "2024-09-01"},
        {requirementBox("vfrom", false), kBlank, "Not a date", "2024-09-01"},
        {requirementBox("vfrom", false), kYearOfTwoDigits, "Year not kept", "2024-09-01"},
        {requirementBox("vfrom", false), kRealDay, nullptr, "2027-02-28"},
        {todoBox(), kNoSuchDay, "Not a date", ""},
        // A task with no due date stores the zero date.
        {todoBox(), kBlank, nullptr, "1899-12-30"},
        {todoBox(), kRealDay, nullptr, "2027-02-28"},
        {queryValueBox(), kNoSuchDay, "Not a date", ""},
        {queryValueBox(), kBlank, "Not a date", ""},
        {queryValueBox(), kYearOfTwoDigits, "Year not kept", ""},
        {queryValueBox(), kRealDay, nullptr, "2027-02-28"},
        {todoBox(), kYearOfTwoDigits, "Year not kept", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box.caption) + " typed " +
                     (c.typed.day ? c.typed.day : "blank"));
        db().execNative("DELETE FROM todo");
        dialogs().clear();
        QString typedText, expectedText;
        QDate heldBefore, held;
        c.box.enter([&](DateBox& box) {
            heldBefore = box.date();
            expectedText = c.typed.in(box);
            c.typed.into(box);
            typedText = box.text();
            held = box.date();
        });
        if (c.typed.day) {
            EXPECT_EQ(typedText, expectedText) << "shown as typed";
        }
        if (c.refusedAs) {
            EXPECT_EQ(held, heldBefore) << "never turned into another day";
            ASSERT_EQ(dialogs().messages().size(), 1);
            EXPECT_EQ(dialogs().messages().first().title, QLatin1String(c.refusedAs));
            EXPECT_EQ(dialogs().messages().first().icon, Dialogs::Icon::Warning);
            const QString text = dialogs().messages().first().text;
            const QString named =
                c.typed.day
                    ? QStringLiteral("The %1 \"%2\" ").arg(QLatin1String(c.box.caption), typedText)
                    : QStringLiteral("The %1 box is empty. ").arg(QLatin1String(c.box.caption));
            EXPECT_TRUE(text.startsWith(named)) << text.toStdString();
        } else {
            EXPECT_TRUE(dialogs().messages().isEmpty())
                << dialogs().messages().value(0).text.toStdString();
        }
        EXPECT_EQ(c.box.stored(), QLatin1String(c.stored));
    }
}

// A birth date typed in the future is refused as typed, never taken as today.
TEST_F(TypedDatesTest, ABirthDateTypedInTheFutureIsNamedAndNothingStored)
{
    db().execNative("INSERT INTO family (db, k, fname) VALUES ('HQ', 'HQ.fam', 'Smith')");
    db().execNative("UPDATE members SET family = 'HQ.fam' WHERE k = ?", {school().anna});
    const Box born = dateOfBirthBox();
    QString shown;
    born.enter([&](DateBox& box) {
        typeAWay(box, Way::OverTheWholeText, typedAs(box, QDate(2025, 3, 4), Form::Whole));
        shown = box.text();
    });
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().first().title, QStringLiteral("Date too late"));
    EXPECT_TRUE(dialogs().messages().first().text.startsWith(
        QStringLiteral("The Date of Birth \"%1\" is after ").arg(shown)))
        << dialogs().messages().first().text.toStdString();
    EXPECT_EQ(born.stored(), QString());
}

namespace {

using PasteRoads::Road;

} // namespace

// A paste is read as a whole in the box's order, wherever in the text it lands and by whichever
// road: the day it reads is stored, or the box is named and nothing stored; never a day made of
// the old text and the pasted one.
TEST_F(TypedDatesTest, ADayPastedIsReadWholeInTheBoxsOrderAndStoredOrItsBoxIsNamed)
{
    db().execNative("INSERT INTO family (db, k, fname) VALUES ('HQ', 'HQ.fam', 'Smith')");
    db().execNative("UPDATE members SET family = 'HQ.fam' WHERE k = ?", {school().anna});
    const QString clipboardBefore = QGuiApplication::clipboard()->text();
    const auto clipboardBack =
        qScopeGuard([&] { QGuiApplication::clipboard()->setText(clipboardBefore); });
    const auto localeBack = qScopeGuard([] { mLocale::reset(); });
    const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    const struct
    {
        const QLocale& locale;
        const char* pasted;
        const char* stored;    // the day stored, or null when refused
        const char* refusedAs; // the message's title
    } cases[] = {
        {british, "04/03/2015", "2015-03-04", nullptr},
        {british, "4/3/2015", "2015-03-04", nullptr},
        {british, "04032015", "2015-03-04", nullptr},
        {british, " 04/03/2015\n", "2015-03-04", nullptr},
        {british, "15-06-2017", "2017-06-15", nullptr},
        {british, "04.03.2015", "2015-03-04", nullptr},
        {british, "2001-02-03", nullptr, "Not the date pasted"},
        {british, "04/03/15", nullptr, "Not a date"},
        {british, "010219907", nullptr, "Not the date pasted"},
        {british, "31/02/2015", nullptr, "Not a date"},
        {british, "next Tuesday", nullptr, "Not the date pasted"},
        {american, "03/04/2015", "2015-03-04", nullptr},
        {american, "3-4-2015", "2015-03-04", nullptr},
        {american, "13/04/2015", nullptr, "Not a date"},
        {american, "2001-02-03", nullptr, "Not the date pasted"},
        {american, "03/04/20155", nullptr, "Not the date pasted"},
    };
    const struct
    {
        Way way;
        const char* name;
    } ways[] = {{Way::OverTheWholeText, "over the whole text"},
                {Way::OverAPart, "over a part"},
                {Way::AfterHome, "after Home"},
                {Way::AfterAClickInTheMiddle, "after a click in the middle"}};
    const struct
    {
        Road road;
        const char* name;
    } roads[] = {{Road::CtrlV, "Ctrl+V"},
                 {Road::ShiftInsert, "Shift+Insert"},
                 {Road::ContextMenu, "the context menu"},
                 {Road::Drop, "a drop"}};
    const Box born = dateOfBirthBox();
    int next = 0;
    for (const auto& c : cases) {
        mLocale::initLocale(c.locale);
        for (const auto& way : ways) {
            // Every road is taken in every way over the table.
            const auto& road = roads[next++ % std::size(roads)];
            SCOPED_TRACE(QStringLiteral("\"%1\" pasted %2 by %3 in %4")
                             .arg(QLatin1String(c.pasted), QLatin1String(way.name),
                                  QLatin1String(road.name), c.locale.name())
                             .toStdString());
            // The box holds a day whose digits would make another day with the pasted ones.
            db().execNative("UPDATE members SET dob = ? WHERE k = ?",
                            {Db::toSerial(QDate(1988, 12, 27)), school().anna});
            const QString before = born.stored();
            dialogs().clear();
            born.enter([&](DateBox& box) {
                typeAWay(box, way.way, QString());
                PasteRoads::paste(*box.lineEdit(), road.road, QLatin1String(c.pasted));
            });
            if (!c.refusedAs) {
                EXPECT_TRUE(dialogs().messages().isEmpty())
                    << dialogs().messages().value(0).text.toStdString();
                EXPECT_EQ(born.stored(), QLatin1String(c.stored));
                continue;
            }
            ASSERT_EQ(dialogs().messages().size(), 1);
            EXPECT_EQ(dialogs().messages().first().title, QLatin1String(c.refusedAs));
            EXPECT_TRUE(
                dialogs().messages().first().text.startsWith(QStringLiteral("The Date of Birth ")))
                << dialogs().messages().first().text.toStdString();
            EXPECT_EQ(born.stored(), before) << "nothing stored";
        }
    }
}

// A paste longer than any date (a megabyte of separators, of digits, of lines) is refused as it
// lands, none of it typed: the box shows what it showed, the box is named with the paste quoted
// short, so that the reason shows whole, and nothing is stored.
TEST_F(TypedDatesTest, APasteLongerThanAnyDateIsRefusedAtOnceByNameWithItsReasonWhole)
{
    db().execNative("INSERT INTO family (db, k, fname) VALUES ('HQ', 'HQ.fam', 'Smith')");
    db().execNative("UPDATE members SET family = 'HQ.fam', dob = ? WHERE k = ?",
                    {Db::toSerial(QDate(1988, 12, 27)), school().anna});
    const QString clipboardBefore = QGuiApplication::clipboard()->text();
    const auto clipboardBack =
        qScopeGuard([&] { QGuiApplication::clipboard()->setText(clipboardBefore); });
    const auto localeBack = qScopeGuard([] { mLocale::reset(); });
    mLocale::initLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const qsizetype megabyte = 1 << 20;
    const struct
    {
        const char* what;
        QString pasted;
        Road road;
    } cases[] = {
        {"separators", QString(megabyte, u'/'), Road::CtrlV},
        {"digits", QString(megabyte, u'4'), Road::ShiftInsert},
        {"a day and lines", QStringLiteral("04/03/2015\n").repeated(megabyte / 11), Road::Drop},
        {"a day too many", QStringLiteral("04/03/20155"), Road::ContextMenu},
    };
    const QString reason = QStringLiteral(
        "as pasted: it is no date in the box's order, day/month/year. Paste or type the date in "
        "that order, or pick one from the calendar.");
    const Box born = dateOfBirthBox();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs().clear();
        QString before, after, tip;
        born.enter([&](DateBox& box) {
            before = box.text();
            PasteRoads::paste(*box.lineEdit(), c.road, c.pasted);
            after = box.text();
            tip = box.lineEdit()->toolTip();
        });
        EXPECT_EQ(after, before) << "none of the paste typed";
        EXPECT_TRUE(tip.contains(QStringLiteral("which is no date in this box's order")))
            << tip.toStdString();
        EXPECT_LT(tip.size(), 200);
        ASSERT_EQ(dialogs().messages().size(), 1);
        const QString said = dialogs().messages().first().text;
        EXPECT_EQ(dialogs().messages().first().title, QStringLiteral("Not the date pasted"));
        EXPECT_TRUE(said.startsWith(QStringLiteral("The Date of Birth box cannot take \"") +
                                    c.pasted.left(10).replace(u'\n', u' ')))
            << said.toStdString();
        EXPECT_TRUE(said.endsWith(reason)) << said.toStdString();
        EXPECT_LT(said.size(), 250) << said.toStdString();
        EXPECT_FALSE(said.contains(u'\n'));
        EXPECT_EQ(born.stored(), QStringLiteral("1988-12-27")) << "nothing stored";
    }
}
