// The date boxes of the program's dialogs, typed into as staff type: a day that does not exist
// ("31/02/2027" in the box's own form), or one of a year no stored date has ("05/03/0024"), stays
// as typed, is named when the user presses OK or Save, and nothing is stored; a real day is stored;
// and each box's own edge (a blank where it means no day, an end before the start) is taken or
// refused as the box says.
#include "billing/ui/dlgcontractconfig.h"
#include "core/ui/WindowFactory.h"
#include "platform/datepicker/ui/DateBox.h"
#include "platform/db/DateSerial.h"
#include "platform/querypanel/Query.h"
#include "reports/ui/QueryPanelEvents.h"
#include "reports/ui/dlgDateTimeEditor.h"
#include "settings/ui/frmtodo.h"
#include "tests/support/ContractSchoolTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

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
    }
    void TearDown() override
    {
        closeOpenWindows();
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

    QueryPanel::QueryNode m_condition;
};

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
