// The contract requirement dialog shown for real: opening from a member list or by key, what
// enables its buttons, the end-date box, members dropped and removed, the save with its one
// transaction and the days out it keeps in line, closing, and signing from it.
#include "billing/ui/dlgcontractconfig.h"

#include "billing/Financials.h"
#include "billing/ui/BillingWindows.h"
#include "billing/ui/dlgContract.h"
#include "core/DBCalls.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "lists/DragSource.h"
#include "menus/ui/menusStudent.h"
#include "platform/datepicker/ui/DateBox.h"
#include "platform/db/Connection.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/PopupMenu.h"
#include "recurrence/DaysOutOfContract.h"
#include "tests/billing/EditorDialogs.h"
#include "tests/billing/ShownWhole.h"
#include "tests/billing/SigningSchool.h"
#include "tests/support/DragLeave.h"
#include "tests/support/KindStandIns.h"
#include "tests/support/StandInWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

// Tests the requirement dialog by opening it as the program does, through the opener and the
// window factory, and compares both its controls and its tables with what is expected. SetUp
// registers the dialog under kKind and fills two lists to drag members from; openKey() and
// openNew() then find the opened window and keep it in a pointer that the other helpers work on.
// Saves are followed through a counter of window reloads. TearDown deletes the dialogs still open
// before the kind is unregistered, so none is carried into the next test.
const auto& kKind = ContractConfigKind;

} // namespace

class dlgcontractconfigTest : public SigningSchool
{
protected:
    void SetUp() override
    {
        // The base comes first because the lists below are filled with the keys of its school.
        SigningSchool::SetUp();
        WindowFactory::registerKind(kKind, [] { return new dlgcontractconfig; });
        // The counter replaces a real reload of the windows, so a test can tell how many saves got
        // far enough to ask for one.
        Financials::setWindowsReloader([this] { ++reloads; });
        const School& s = school();
        browserList = memberList(
            browser,
            {{s.anna, "Anna", "Lee"}, {s.ben, "Ben", "Okafor"}, {s.chloe, "Chloe", "Park"}});
        stockList = devList(stock);
    }
    void TearDown() override
    {
        for (QWidget* open : WindowFactory::loadedOfKind(kKind))
            delete open;
        // A closed dialog waits for its deferred deletion, which no event loop carries out here.
        // Sending those events now removes it before the kind and the school go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WindowFactory::unregisterKind(kKind);
        SigningSchool::TearDown();
    }

    struct Person
    {
        QString key;
        const char* given;
        const char* surname;
    };
    // A list of member rows on the window, as the member lists fill them.
    static GridView* memberList(QWidget& window, std::initializer_list<Person> people)
    {
        auto* list = new GridView(&window);
        Grid& grid = list->grid();
        for (const Person& person : people) {
            // The row itself has no text. What the dialog takes from it stands in the named
            // columns.
            const int row = grid.addRow(QString());
            const QString given = QLatin1String(person.given);
            const QString surname = QLatin1String(person.surname);
            grid.setValue(row, QStringLiteral("is"), QStringLiteral("Student"));
            grid.setValue(row, QStringLiteral("k"), person.key);
            grid.setValue(row, QStringLiteral("Firstname"), given);
            grid.setValue(row, QStringLiteral("lastname"), surname);
            // The member number is made from the initials, so Anna Lee gets AL and is shown as
            // "Anna Lee (AL)".
            grid.setValue(row, QStringLiteral("membernumber"), given.left(1) + surname.left(1));
        }
        return list;
    }
    GridView* devList(QWidget& window)
    {
        return memberList(window, {{school().dev, "Dev", "Singh"}});
    }
    // The selection and the current row are set separately because a new requirement uses them for
    // different things: the selected rows become its members and the current one its payer. A
    // current row of -1 leaves it without a payer.
    static void select(GridView* list, std::initializer_list<int> rows, int current)
    {
        Grid& grid = list->grid();
        grid.clearSelection();
        for (int row : rows)
            grid.setRowSelected(row, true);
        grid.setCurrentRow(current);
    }

    QList<QWidget*> openDialogs() const { return WindowFactory::loadedOfKind(kKind); }
    // The requirement opened by key through the opener.
    dlgcontractconfig& openKey(const QString& key)
    {
        Routines::opencontractconfig(key, browserList);
        // The window is looked up by the requirement's key, so this also checks that the dialog
        // has made itself known under it.
        auto* found = qobject_cast<dlgcontractconfig*>(WindowFactory::findByReuseKey(kKind, key));
        EXPECT_NE(found, nullptr);
        dialog = found;
        return *found;
    }
    // A new requirement opened from the browser's selection.
    dlgcontractconfig& openNew()
    {
        // Cleared first, so that a failed opening leaves no dialog here instead of the one from
        // before.
        dialog = nullptr;
        // A new requirement has no key to be found by. The windows open before the call are noted,
        // and the one that was not among them is the new dialog.
        const QList<QWidget*> before = openDialogs();
        Routines::opencontractconfig(QString(), browserList);
        for (QWidget* open : openDialogs()) {
            if (!before.contains(open))
                dialog = qobject_cast<dlgcontractconfig*>(open);
        }
        EXPECT_NE(dialog.data(), nullptr);
        return *dialog;
    }

    // Without a key the result holds the names as shown, with a key one column of each row, such
    // as the member keys under "k".
    QStringList covered(const char* key = nullptr)
    {
        Grid& grid = control<GridView>(*dialog, "tlstcontractpeople")->grid();
        QStringList out;
        for (int row = 0; row < grid.rowCount(); ++row)
            out << (key ? grid.text(row, QLatin1String(key)) : grid.rowText(row));
        return out;
    }
    // Puts the state of both buttons into one text, such as "Save and Sign new on OK off". The
    // first on or off belongs to the signing button, whose label changes with the state of the
    // dialog too.
    QString buttons()
    {
        auto* sign = control<QPushButton>(*dialog, "cmdSignIt");
        return QStringLiteral("%1 %2 OK %3")
            .arg(sign->text(), sign->isEnabled() ? "on" : "off",
                 control<QPushButton>(*dialog, "OKButton")->isEnabled() ? "on" : "off");
    }
    void describe(const QString& text) { type(*dialog, "txtDescription", text); }
    // Selects exactly the given rows and sends the Delete key to the list, as a user would remove
    // them. Nothing is written until the dialog is saved.
    void removeCovered(std::initializer_list<int> rows)
    {
        auto* people = control<GridView>(*dialog, "tlstcontractpeople");
        people->grid().clearSelection();
        for (int row : rows)
            people->grid().setRowSelected(row, true);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(people, &press);
    }
    // Drags the list's selection onto a control of the dialog; whether the drag was let in.
    bool dropOn(QWidget* target, GridView* from)
    {
        auto* view = qobject_cast<GridView*>(target);
        // In a scrolling view Qt delivers drag events to the viewport and not to the view itself,
        // while a label gets them directly.
        QWidget* receiver = view ? view->viewport() : target;
        DragSource::set(from);
        QMimeData data;
        data.setText(QStringLiteral("rows"));
        const QPoint at(2, 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(receiver, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(receiver, &move);
        // The drag counts as let in only if the move was accepted as a copy too, since a target
        // that takes the enter can still refuse the position.
        const bool accepted = move.isAccepted() && move.dropAction() == Qt::CopyAction;
        if (accepted) {
            QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(receiver, &drop);
        } else {
            // A refused drag has to end as well: the leave event tells the target that nothing
            // will be dropped.
            leaveDrag(receiver);
        }
        DragSource::clear();
        return accepted;
    }
    // Closes from the title bar; whether the dialog went.
    bool closeBox()
    {
        dialog->close();
        // The deletion asked for by closing is carried out at once, so a null pointer means that
        // the dialog closed and any other that it stayed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return dialog.isNull();
    }
    QStringList requirementRows()
    {
        // The three requirements that the school starts with are left out, so only those made by
        // the test remain.
        return rows("SELECT db, contracttypek, Description, billtok, effectivefrom, effectiveto "
                    "FROM [Contract Config] WHERE contractconfigk NOT IN (?, ?, ?) ORDER BY id",
                    {school().adults, school().summer, family});
    }
    QStringList coverRows(const QString& requirement)
    {
        // The rows come in the order they were stored, with 1 for a member stamped as removed. A
        // member who returns shows up as a later row and can be told from his old one.
        return rows("SELECT memberk, deleted IS NOT NULL FROM [Contract Config Members] WHERE "
                    "contractconfigk = ? ORDER BY rowid",
                    {requirement});
    }
    QStringList daysOutOf(const QString& requirement)
    {
        // Sorted by day and then by member, so two members who trained on the same day always come
        // in the same order.
        return rows("SELECT memberk, [training date] FROM [days out of contract] WHERE "
                    "contractconfigk = ? ORDER BY 2, 1",
                    {requirement});
    }

    StandInMemberBrowser browser;
    StandInStockLibrary stock;
    GridView* browserList = nullptr;
    GridView* stockList = nullptr;
    QPointer<dlgcontractconfig> dialog;
    int reloads = 0;
};

TEST_F(dlgcontractconfigTest, ANewRequirementTakesTheSelectedMembersTheCurrentOneAsPayerAndToday)
{
    const School& s = school();
    // All three rows are selected while row 1 is the current one, so the payer has to be Ben and
    // not simply the first member.
    select(browserList, {0, 1, 2}, 1);
    openNew();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(covered(), QStringList({"Anna Lee (AL)", "Ben Okafor (BO)", "Chloe Park (CP)"}));
    EXPECT_EQ(covered("k"), QStringList({s.anna, s.ben, s.chloe}));
    EXPECT_EQ(cutColumns(*control<GridView>(*dialog, "tlstcontractpeople")), QStringList())
        << "the covered members are shown whole";
    EXPECT_EQ(dialog->payerKey(), s.ben);
    EXPECT_EQ(control<QLabel>(*dialog, "lblPayer")->text(), "Ben Okafor (BO)");
    EXPECT_EQ(control<DateBox>(*dialog, "vfrom")->date(), QDate(2024, 11, 15));
    EXPECT_FALSE(control<QCheckBox>(*dialog, "chkeffectiveto")->isChecked());
    EXPECT_EQ(dialog->windowTitle(), "Untitled Contract Requirement");
    EXPECT_EQ(buttons(), "Save and Sign new off OK off") << "no type or description yet";

    pick(*dialog, "cmbContractType", QStringLiteral("HQ.type1"));
    // The spaces around the text are there on purpose: the title shows the description without
    // them.
    describe(QStringLiteral("  Ben's plan "));
    EXPECT_EQ(dialog->windowTitle(), "Ben's plan Contract Requirement");
    EXPECT_EQ(buttons(), "Save and Sign new on OK on");

    // Each opening makes its own new requirement.
    QPointer<dlgcontractconfig> first = dialog;
    openNew();
    EXPECT_NE(dialog, first);
    EXPECT_EQ(openDialogs().size(), 2);
}

TEST_F(dlgcontractconfigTest, OpeningARequirementLoadsItOnceAndBringsItsDialogForward)
{
    const School& s = school();
    // The requirement gets an end date, so that opening it has to tick the box, enable the end and
    // load the day.
    db().execNative("UPDATE [Contract Config] SET effectiveto = ? WHERE contractconfigk = ?",
                    {QDate(2025, 8, 31), family});
    openKey(family);
    EXPECT_EQ(dialog->windowTitle(), "Lee's family plan Contract Requirement");
    EXPECT_EQ(control<QLineEdit>(*dialog, "txtDescription")->text(), "Lee's family plan");
    EXPECT_EQ(keyOf(*dialog, "cmbContractType"), "HQ.type1");
    EXPECT_EQ(dialog->payerKey(), s.anna);
    EXPECT_EQ(control<QLabel>(*dialog, "lblPayer")->text(), "Anna Lee (AL)");
    EXPECT_EQ(control<DateBox>(*dialog, "vfrom")->date(), QDate(2024, 9, 1));
    EXPECT_TRUE(control<QCheckBox>(*dialog, "chkeffectiveto")->isChecked());
    EXPECT_TRUE(control<DateBox>(*dialog, "vto")->isEnabled());
    EXPECT_EQ(control<DateBox>(*dialog, "vto")->date(), QDate(2025, 8, 31));
    EXPECT_EQ(covered(), QStringList({"Anna Lee (AL)", "Ben Okafor (BO)", "Chloe Park (CP)"}))
        << "by name";
    // A complete requirement without changes can be signed right away, so the label does not speak
    // of saving, and OK is off because there is nothing to store.
    EXPECT_EQ(buttons(), "Sign a new Contract on OK off");
    EXPECT_FALSE(dialog->changed());

    // The edit and the hiding prepare the second opening. It has to show the same dialog again,
    // and the text "edited" would be lost if the requirement were loaded anew.
    describe(QStringLiteral("edited"));
    dialog->hide();
    QPointer<dlgcontractconfig> loaded = dialog;
    openKey(family);
    EXPECT_EQ(dialog, loaded);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(control<QLineEdit>(*dialog, "txtDescription")->text(), "edited")
        << "not loaded again";
    EXPECT_EQ(openDialogs().size(), 1);

    // Chloe has left the adult program; Summer intensive has an end and one member.
    openKey(s.adults);
    EXPECT_EQ(covered("k"), QStringList({s.anna, s.ben}));
    EXPECT_FALSE(control<QCheckBox>(*dialog, "chkeffectiveto")->isChecked());
    EXPECT_FALSE(control<DateBox>(*dialog, "vto")->isEnabled());
    EXPECT_EQ(openDialogs().size(), 2);
}

TEST_F(dlgcontractconfigTest, BothButtonsNeedATypeAPayerADescriptionAndAMember)
{
    struct Case
    {
        const char* name;
        bool type, payer, description, members;
        const char* names; // what both buttons' tips name
    };
    // Each case leaves out exactly one of the four things, so the tip can only be naming that one.
    const Case cases[] = {
        {"no type", false, true, true, true, "Contract Type"},
        {"no payer", true, false, true, true, "Bill To"},
        {"no description", true, true, false, true, "Description"},
        {"no member", true, true, true, false, "Members Covered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(browserList, {}, -1);
        if (c.members)
            select(browserList, {0, 2}, -1);
        // Only the current row is set here and the selection is left alone. That gives the case
        // without members a payer all the same.
        if (c.payer)
            browserList->grid().setCurrentRow(1);
        openNew();
        if (c.type)
            pick(*dialog, "cmbContractType", QStringLiteral("HQ.type1"));
        // A description made of spaces alone counts as none.
        describe(c.description ? QStringLiteral("Plan") : QStringLiteral("   "));
        EXPECT_EQ(buttons(), "Save and Sign new off OK off");
        EXPECT_FALSE(dialog->complete());
        for (const char* button : {"OKButton", "cmdSignIt"}) {
            const QString tip = control<QPushButton>(*dialog, button)->toolTip();
            EXPECT_TRUE(tip.contains(QLatin1String(c.names)))
                << button << ": " << tip.toStdString();
        }
    }

    select(browserList, {0, 2}, 1);
    openNew();
    pick(*dialog, "cmbContractType", QStringLiteral("HQ.type1"));
    describe(QStringLiteral("Plan"));
    EXPECT_EQ(buttons(), "Save and Sign new on OK on");
    // The save turns the complete requirement into an unchanged one, which switches OK off and
    // changes the label of the signing button.
    ASSERT_TRUE(dialog->save());
    EXPECT_EQ(buttons(), "Sign a new Contract on OK off") << "complete and unchanged";

    // Taking away both members makes the dialog changed and incomplete at once: the label speaks
    // of saving again, yet both buttons are off.
    removeCovered({0, 1});
    EXPECT_EQ(covered(), QStringList());
    EXPECT_EQ(control<QLabel>(*dialog, "lblcoverage")->text(), "0 Members Covered:");
    EXPECT_EQ(buttons(), "Save and Sign new off OK off");
}

TEST_F(dlgcontractconfigTest, SavingANewRequirementInsertsItThenUpdatesTheSameRow)
{
    const School& s = school();
    select(browserList, {0, 1}, 1);
    openNew();
    pick(*dialog, "cmbContractType", QStringLiteral("HQ.type1"));
    // The apostrophe has to reach the table unaltered, though it is also the character that ends a
    // text in SQL.
    describe(QStringLiteral("O'Brien's plan"));
    ASSERT_TRUE(dialog->save());
    const QString key = dialog->contractrelk();
    ASSERT_FALSE(key.isEmpty());
    // After its first save the dialog can be found under the new key, so opening this requirement
    // from elsewhere would bring up this dialog.
    EXPECT_EQ(dialog->reuseKey(), key);
    EXPECT_EQ(requirementRows(), QStringList{"HQ|HQ.type1|O'Brien's plan|" + s.ben + "|45611|"});
    EXPECT_EQ(coverRows(key), QStringList({s.anna + "|0", s.ben + "|0"}));
    EXPECT_EQ(reloads, 1);
    EXPECT_FALSE(dialog->changed());

    describe(QStringLiteral("Lee and Okafor"));
    // The end box is enabled by the tick, so the tick comes before the date.
    control<QCheckBox>(*dialog, "chkeffectiveto")->click();
    control<DateBox>(*dialog, "vto")->setDate(QDate(2025, 6, 30));
    click(*dialog, "OKButton");
    // The start is still 45611, 15 November 2024, and the end is 45838, 30 June 2025. The helper
    // would return two rows here if the second save had inserted another requirement.
    EXPECT_EQ(requirementRows(),
              QStringList{"HQ|HQ.type1|Lee and Okafor|" + s.ben + "|45611|45838"})
        << "the same row";
    EXPECT_EQ(coverRows(key), QStringList({s.anna + "|0", s.ben + "|0"}))
        << "the covered rows are kept";
    // Both members were covered before and still are, so their rows are stamped as updated and not
    // replaced.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM [Contract Config Members] WHERE contractconfigk = ? AND "
                   "updated IS NOT NULL",
                   {key}),
              QStringList{"2"});
    EXPECT_EQ(reloads, 2);
    // OK only asks for the dialog's deletion. It has to be carried out here before the pointer can
    // be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull()) << "OK closes";
}

TEST_F(dlgcontractconfigTest, ARemovedMemberIsStampedAndLosesHisDaysOutAndComesBackOnANewRow)
{
    const School& s = school();
    // The days out are worked out before the dialog opens, so that the save has existing rows to
    // remove.
    Attendance::addDaysOutOfContract(true);
    // Ben trained on 2 and 4 September, Anna on 2 September and 13 November, Chloe on 9
    // September, and no contract of the family plan covers them.
    ASSERT_EQ(daysOutOf(family), QStringList({s.anna + "|45537", s.ben + "|45537", s.ben + "|45539",
                                              s.chloe + "|45544", s.anna + "|45609"}));
    openKey(family);
    // The members are listed by name, so row 1 is Ben, between Anna and Chloe.
    removeCovered({1});
    EXPECT_EQ(covered("k"), QStringList({s.anna, s.chloe}));
    EXPECT_EQ(control<QLabel>(*dialog, "lblcoverage")->text(), "2 Members Covered:");
    EXPECT_EQ(buttons(), "Save and Sign new on OK on");
    ASSERT_TRUE(dialog->save());
    // Ben's row stays in the table and is only marked as deleted, while the other two remain in
    // force.
    EXPECT_EQ(coverRows(family), QStringList({s.anna + "|0", s.chloe + "|0", s.ben + "|1"}));
    // The save also works out the days out again. Ben's two days, 45537 and 45539, must not
    // return, because he is no longer covered.
    EXPECT_EQ(daysOutOf(family),
              QStringList({s.anna + "|45537", s.chloe + "|45544", s.anna + "|45609"}))
        << "Ben's days out are gone and not made again";

    select(browserList, {1}, 1);
    ASSERT_TRUE(dropOn(control<GridView>(*dialog, "tlstcontractpeople"), browserList));
    EXPECT_EQ(control<QLabel>(*dialog, "lblcoverage")->text(), "3 Members Covered:");
    ASSERT_TRUE(dialog->save());
    // The stamped row is left as it is and Ben gets a second one, so the table still shows that he
    // was once removed.
    EXPECT_EQ(coverRows(family),
              QStringList({s.anna + "|0", s.chloe + "|0", s.ben + "|1", s.ben + "|0"}))
        << "a new row for Ben";
    // The three days of Anna and Chloe are joined again by Ben's two, since no contract covers
    // those days.
    EXPECT_EQ(daysOutOf(family).size(), 5);
}

TEST_F(dlgcontractconfigTest, TickingToMovesAnEarlierEndAndClearingItStoresNoEnd)
{
    struct Case
    {
        QDate from, to, expected;
    };
    // An end that is earlier than the start is replaced by the later of today, 15 November, and
    // the start. The first case gives today, the second the start on 1 December. In the third the
    // end is after the start and stays, although it lies before today.
    const Case cases[] = {
        {QDate(2024, 9, 1), QDate(2024, 8, 1), QDate(2024, 11, 15)}, // today is later
        {QDate(2024, 12, 1), QDate(2024, 11, 20), QDate(2024, 12, 1)},
        {QDate(2024, 9, 1), QDate(2024, 10, 1), QDate(2024, 10, 1)}, // not earlier: kept
    };
    openKey(family);
    auto* from = control<DateBox>(*dialog, "vfrom");
    auto* to = control<DateBox>(*dialog, "vto");
    auto* box = control<QCheckBox>(*dialog, "chkeffectiveto");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to.toString(Qt::ISODate).toStdString());
        // The box has to be clear while the dates are set, because when ticked it does not allow
        // an end before the start and the cases need one.
        if (box->isChecked())
            box->click();
        from->setDate(c.from);
        to->setDate(c.to);
        box->click();
        EXPECT_TRUE(to->isEnabled());
        EXPECT_EQ(to->date(), c.expected);
        EXPECT_TRUE(dialog->changed());
    }
    // The box is still ticked from the last case, so moving the start moves the lower limit of the
    // end with it.
    from->setDate(QDate(2024, 10, 1));
    EXPECT_EQ(to->minimumDate(), QDate(2024, 10, 1)) << "no end before the start while ticked";
    // The end may fall on the start day itself. Both are then stored as 45566, 1 October 2024.
    to->setDate(QDate(2024, 10, 1));

    ASSERT_TRUE(dialog->save());
    EXPECT_EQ(rows("SELECT effectivefrom, effectiveto FROM [Contract Config] WHERE "
                   "contractconfigk = ?",
                   {family}),
              QStringList{"45566|45566"});
    // The end box still holds its day when the tick is removed, so the save has to go by the check
    // box and store NULL.
    box->click();
    EXPECT_FALSE(to->isEnabled());
    ASSERT_TRUE(dialog->save());
    EXPECT_EQ(rows("SELECT effectiveto IS NULL FROM [Contract Config] WHERE contractconfigk = ?",
                   {family}),
              QStringList{"1"});
}

TEST_F(dlgcontractconfigTest, MembersAndThePayerAreTakenOnlyFromTheMemberWindows)
{
    const School& s = school();
    openKey(family);
    auto* people = control<GridView>(*dialog, "tlstcontractpeople");
    auto* payer = control<QLabel>(*dialog, "lblPayer");

    select(stockList, {0}, 0);
    // The refused drags come first, while the dialog is still unchanged, so the checks below show
    // that they have left no trace.
    EXPECT_FALSE(dropOn(people, stockList));
    EXPECT_FALSE(dropOn(payer, stockList));
    EXPECT_EQ(covered("k"), QStringList({s.anna, s.ben, s.chloe}));
    EXPECT_EQ(dialog->payerKey(), s.anna);
    EXPECT_FALSE(dialog->changed());

    select(browserList, {1}, 1);
    // Ben's drop is accepted although he is on the list already. He is not added twice, but the
    // dialog counts as changed from then on.
    EXPECT_TRUE(dropOn(people, browserList));
    EXPECT_EQ(covered("k"), QStringList({s.anna, s.ben, s.chloe})) << "Ben is covered already";
    EXPECT_TRUE(dialog->changed());
    EXPECT_EQ(control<QLabel>(*dialog, "lblcoverage")->text(), "3 Members Covered:");

    // The same row dropped on the label makes Ben the payer and leaves the list of members alone.
    EXPECT_TRUE(dropOn(payer, browserList));
    EXPECT_EQ(dialog->payerKey(), s.ben);
    EXPECT_EQ(payer->text(), "Ben Okafor (BO)");

    // Dev, inactive, is dropped from a member list: he is covered from now on.
    StandInMemberBrowser other;
    GridView* dev = devList(other);
    select(dev, {0}, 0);
    EXPECT_TRUE(dropOn(people, dev));
    click(*dialog, "OKButton");
    EXPECT_EQ(rows("SELECT billtok FROM [Contract Config] WHERE contractconfigk = ?", {family}),
              QStringList{s.ben});
    // Only Dev's row is new and comes last. Ben's repeated drop has added nothing, so he still has
    // his one original row.
    EXPECT_EQ(coverRows(family),
              QStringList({s.anna + "|0", s.chloe + "|0", s.ben + "|0", s.dev + "|0"}));
}

TEST_F(dlgcontractconfigTest, CancelNeverAsksAndTheCloseBoxAsksOnlyForACompleteChange)
{
    struct Case
    {
        const char* name;
        bool complete;
        Dialogs::Button answer; // NoButton: nothing is asked
        bool closes, saved;
    };
    // The question is asked only where Yes could be carried out. An incomplete requirement cannot
    // be saved, so the close box drops the change without a word.
    const Case cases[] = {
        {"yes", true, Dialogs::Yes, true, true},
        {"no", true, Dialogs::No, true, false},
        {"cancel", true, Dialogs::Cancel, false, false},
        {"incomplete", false, Dialogs::NoButton, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case stores the new name, so the old one is put back before each round.
        // Otherwise the text typed below would be no change.
        db().execNative("UPDATE [Contract Config] SET Description = 'Lee''s family plan' WHERE "
                        "contractconfigk = ?",
                        {family});
        openKey(family);
        describe(QStringLiteral("Renamed"));
        // Without any member the requirement is incomplete, although its description has been
        // edited.
        if (!c.complete)
            removeCovered({0, 1, 2});
        dialogs().clear();
        if (c.answer != Dialogs::NoButton)
            dialogs().answer(c.answer);
        EXPECT_EQ(closeBox(), c.closes);
        EXPECT_EQ(dialogs().wasAsked("Do you wish to save changes?"),
                  c.answer != Dialogs::NoButton);
        EXPECT_EQ(
            rows("SELECT Description FROM [Contract Config] WHERE contractconfigk = ?", {family}),
            QStringList{c.saved ? "Renamed" : "Lee's family plan"});
        // The members removed in the incomplete case were taken off the list of the dialog only,
        // and their rows are all still there.
        EXPECT_EQ(coverRows(family).size(), 3);
        // After the answer Cancel the dialog is still open with its edit. Without this deletion
        // the next opening would bring it forward and not load the requirement.
        if (dialog)
            delete dialog.data();
    }

    // Closing the program asks the same question first.
    openKey(family);
    describe(QStringLiteral("Renamed"));
    dialogs().clear();
    dialogs().answer(Dialogs::Cancel);
    // Cancel stops the program from closing and leaves the edit in place.
    EXPECT_FALSE(Routines::formsMayClose());
    EXPECT_TRUE(dialogs().wasAsked("Do you wish to save changes?"));
    EXPECT_TRUE(dialog->changed());
    dialogs().answer(Dialogs::No);
    // No lets the program go on, and the dialog then no longer counts as changed, so it has
    // nothing left to ask about.
    EXPECT_TRUE(Routines::formsMayClose());
    EXPECT_FALSE(dialog->changed());

    describe(QStringLiteral("Renamed again"));
    dialogs().clear();
    // The Cancel button gives up the edits on purpose, so unlike the close box it closes a
    // complete change without asking.
    click(*dialog, "CancelButton");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

TEST_F(dlgcontractconfigTest, AFailingStatementWritesNothingAndKeepsTheEdits)
{
    Attendance::addDaysOutOfContract(true);
    // Whole rows are compared and not just their number, so an update that was not taken back
    // would be noticed as well. For the members this includes the time of their last update.
    const auto state = [&] {
        return rows("SELECT * FROM [Contract Config] ORDER BY id") +
               rows("SELECT contractconfigk, memberk, updated, deleted FROM [Contract Config "
                    "Members] ORDER BY rowid") +
               rows("SELECT * FROM [days out of contract] ORDER BY 1, 2, 3, 4");
    };
    for (const bool isNew : {false, true}) {
        // Taken anew for each of the two passes, because the first ends with a save that goes
        // through and changes the tables.
        const QStringList before = state();
        // The loop has no fixed end. Each round lets a later statement fail, until the failing one
        // lies beyond the last statement of the save and nothing goes wrong.
        for (int failing = 1;; ++failing) {
            SCOPED_TRACE(testing::Message() << (isNew ? "new " : "existing ") << failing);
            if (isNew) {
                select(browserList, {0, 1}, 0);
                openNew();
                pick(*dialog, "cmbContractType", QStringLiteral("HQ.type1"));
                describe(QStringLiteral("Plan"));
            } else {
                openKey(family);
                // Ben is removed and Dev is added, so one save has to update the requirement,
                // stamp one member and insert another before it can be taken back as a whole.
                removeCovered({1});
                // This window and its list are gone before OK is clicked, so the dialog has to
                // save from its own rows and not from the list they came from.
                StandInMemberBrowser other;
                GridView* dev = devList(other);
                select(dev, {0}, 0);
                ASSERT_TRUE(dropOn(control<GridView>(*dialog, "tlstcontractpeople"), dev));
            }
            dialogs().clear();
            reloads = 0;
            db().failStatement(failing);
            click(*dialog, "OKButton");
            // Lifted before the tables are read, so that the queries of the test itself do not
            // fail.
            db().clearFailure();
            if (!dialogs().wasAsked("Changes Not Saved")) {
                // Past the last statement the save goes through.
                ASSERT_GT(failing, 6);
                EXPECT_NE(state(), before);
                break;
            }
            EXPECT_EQ(state(), before);
            EXPECT_FALSE(DBCalls::gConn().inTransaction());
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_TRUE(dialog->changed());
            // A new requirement still has no key after the failure, so a repeated save would
            // insert it again. An existing one keeps its key.
            EXPECT_EQ(dialog->contractrelk().isEmpty(), isNew);
            EXPECT_EQ(reloads, 0);
            // The dialog is still open with its edits, so it is deleted to let the next round
            // begin with a freshly loaded one.
            delete dialog.data();
        }
    }
}

TEST_F(dlgcontractconfigTest, SigningSavesTheChangesFirstAndKeepsTheDialogOpen)
{
    option({"300", "100", true, 2, "100"});
    openKey(family);
    describe(QStringLiteral("Family plan"));
    QString signing;
    QWidget* owner = nullptr;
    // The signing dialog is modal, so the click below does not return while it is open. The timer
    // is therefore set beforehand and fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* sign = qobject_cast<dlgContract*>(QApplication::activeModalWidget());
        if (!sign) {
            ADD_FAILURE() << "the signing dialog is not open";
            return;
        }
        // The title and the owner are noted while the dialog is open, since after the click it is
        // too late to ask it.
        signing = sign->windowTitle();
        owner = sign->parentWidget();
        // Closing the signing dialog is what lets the click return. Without it the test would wait
        // here.
        sign->CancelButton_Click();
    });
    click(*dialog, "cmdSignIt");
    EXPECT_EQ(signing, "Sign new Family plan") << "the saved description";
    EXPECT_EQ(owner, dialog.data());
    EXPECT_TRUE(dialog->isVisible());
    // The edit was saved before signing and remains saved although the signing was cancelled, so
    // the dialog is now unchanged and offers to sign directly.
    EXPECT_EQ(buttons(), "Sign a new Contract on OK off");
    EXPECT_EQ(rows("SELECT Description FROM [Contract Config] WHERE contractconfigk = ?", {family}),
              QStringList{"Family plan"});
}

TEST_F(dlgcontractconfigTest, RegisteringTheDialogEnablesTheMemberMenusRequirementItems)
{
    const School& s = school();
    // Builds the menu anew for Ben, who is row 1 of the list, and gives each requirement item with
    // its state. A fresh menu is needed each time because the state depends on what is registered
    // when it is filled.
    const auto requirementItems = [&] {
        PopupMenu pop;
        menus::addContractReqMenu(pop, 0);
        select(browserList, {1}, 1);
        menus::fillContractReqMenu(pop, &browserList->grid());
        QStringList items;
        // The menu counts its items from 1. Entries without a key, the heading and the separator
        // are passed over.
        for (int i = 1; i <= pop.count(); ++i) {
            if (!pop.keyOfIndex(i).isEmpty() && pop.keyOfIndex(i) != "contractrelhead" &&
                pop.keyOfIndex(i) != "contractrelsep1")
                items << pop.keyOfIndex(i) + (pop.isEnabled(i) ? " on" : " off");
        }
        return items;
    };
    // Takes away the registration made in SetUp as well, so the items are first seen without a
    // dialog to open. They are still listed, but off.
    WindowFactory::reset();
    EXPECT_EQ(requirementItems(), QStringList({"newcontractrel off", "crel." + s.adults + " off",
                                               "crel." + family + " off"}));
    // The program's own registration is used here and not the one from SetUp, so this also shows
    // that it includes the requirement dialog.
    Billing::registerWindows();
    EXPECT_EQ(requirementItems(), QStringList({"newcontractrel on", "crel." + s.adults + " on",
                                               "crel." + family + " on"}));
    // The created window belongs to the caller, so the pointer deletes it at the end of the test,
    // before TearDown runs.
    std::unique_ptr<QWidget> made(WindowFactory::create(kKind));
    EXPECT_NE(qobject_cast<dlgcontractconfig*>(made.get()), nullptr);
    // Removes what the program registered, so that later tests start with only what their own
    // SetUp adds.
    WindowFactory::reset();
}
