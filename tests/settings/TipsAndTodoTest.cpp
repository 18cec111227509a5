// The tip of the day (the start-up choice, a tip chosen from the table, no tips at all) and the
// to-do list (overdue tasks, adding and editing with the completed box, ticking, deleting).
#include "core/SettingsStore.h"
#include "core/ui/Startup.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "menus/ui/menusServices.h"
#include "platform/base/Clock.h"
#include "platform/datepicker/ui/DateBox.h"
#include "platform/db/Connection.h"
#include "settings/ui/SettingsWindows.h"
#include "settings/ui/clsTips.h"
#include "settings/ui/frmTip.h"
#include "settings/ui/frmtodo.h"
#include "tests/support/SchemaTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

namespace {

class TipOfTheDayTest : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        // Leaves the table empty so that each test decides which tips exist.
        db().execNative(QStringLiteral("DELETE FROM TOTD"));
        WindowFactory::registerKind(TipKind, [] { return new frmTip; });
    }
    void TearDown() override
    {
        // Windows are closed before the factory is reset and before the base class takes down what
        // they work on.
        closeOpenWindows();
        WindowFactory::reset();
        SchemaTest::TearDown();
    }
    static void setShowAtStartup(const QString& value)
    {
        SettingsStore::open()->setValue(QStringLiteral("Options/Show Tips at Startup"), value);
    }
    static QString showAtStartup()
    {
        // The fallback text tells a setting that was never written apart from one stored as "0" or
        // "1".
        return SettingsStore::open()
            ->value(QStringLiteral("Options/Show Tips at Startup"), QStringLiteral("(none)"))
            .toString();
    }
    // Whether the start-up shows a tip: the launch over a window, answered at once.
    static bool startupShowsTip()
    {
        bool shown = false;
        // Queued before the launch because a modal tip runs its own event loop and holds up the
        // caller until it is closed; the timer fires inside that loop and presses OK. The lambda
        // refers to the local variable, so it has to have run before this function returns.
        QTimer::singleShot(0, [&] {
            if (auto* tip = qobject_cast<frmTip*>(QApplication::activeModalWidget())) {
                shown = true;
                tip->cmdOK->click();
            }
        });
        QWidget owner;
        clsTips::renew().launch(&owner);
        QCoreApplication::processEvents(); // the check above runs even when nothing was shown
        return shown;
    }
};

TEST_F(TipOfTheDayTest, TheStartupTipFollowsTheSettingAndHelpAlwaysShowsOne)
{
    db().execNative(
        QStringLiteral("INSERT INTO TOTD (k, text) VALUES (1, 'you can drag members.')"));
    struct Case
    {
        const char* stored; // nullptr: never written
        bool shown;
    };
    // The missing setting has to be tried first, since nothing here removes the value once it is
    // written. A setting that is absent counts as switched on.
    for (const Case c : {Case{nullptr, true}, Case{"1", true}, Case{"0", false}}) {
        SCOPED_TRACE(c.stored ? c.stored : "missing");
        if (c.stored)
            setShowAtStartup(QLatin1String(c.stored));
        EXPECT_EQ(startupShowsTip(), c.shown);
    }

    frmTip tip; // as Help > Tip of the Day... makes it
    EXPECT_EQ(tip.windowTitle(), "Tip of the Day");
    // The last case left "0" in the settings, so the box starts unticked.
    EXPECT_FALSE(tip.chkLoadTipsAtStartup->isChecked());
    EXPECT_EQ(tip.lblTipText->text(), "...you can drag members.");
    tip.show();
    tip.chkLoadTipsAtStartup->click();
    // The click is stored at once, without the tip being closed.
    EXPECT_EQ(showAtStartup(), "1");
    EXPECT_TRUE(startupShowsTip());
}

TEST_F(TipOfTheDayTest, NextTipChoosesAmongTheTipsAndAlwaysTheOnlyOne)
{
    db().execNative(QStringLiteral("INSERT INTO TOTD (k, text) VALUES (1, 'only this.')"));
    frmTip tip;
    for (int n = 0; n < 5; ++n) {
        tip.cmdNextTip->click();
        EXPECT_EQ(tip.lblTipText->text(), "...only this.");
    }
    db().execNative(QStringLiteral("INSERT INTO TOTD (k, text) VALUES (2, 'two.'), (3, 'three.')"));
    // A new object is made after the insert so that its list holds all three tips.
    clsTips tips;
    ASSERT_EQ(tips.Tips, QStringList({"only this.", "two.", "three."}));
    QSet<QString> seen;
    // If the draws are even, the chance of missing a given tip in 200 of them is (2/3)^200, about
    // 1 in 10^35, so a failure here points to the choice and not to luck.
    for (int n = 0; n < 200; ++n) {
        const QString shown = tips.DoNextTip();
        // CurrentTip counts from 1 and the list from 0, so a value of 1 means the first entry.
        EXPECT_EQ(shown, QStringLiteral("...") + tips.Tips.at(tips.CurrentTip - 1));
        seen.insert(shown);
    }
    EXPECT_EQ(seen.size(), 3) << "every tip comes up";
}

TEST_F(TipOfTheDayTest, WithoutTipsTheStartupShowsNothingAndHelpAFixedText)
{
    // SetUp has emptied the table, so there is no tip to launch. A tip window made directly falls
    // back to the fixed text, and asking for the next tip leaves that text in place.
    EXPECT_FALSE(startupShowsTip());
    frmTip tip;
    EXPECT_EQ(tip.lblTipText->text(), clsTips::noTipsText());
    tip.cmdNextTip->click();
    EXPECT_EQ(tip.lblTipText->text(), clsTips::noTipsText());
}

class TodoListTest : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        // Due dates turn red and new tasks get their date by comparison with today, so today is
        // pinned to Tuesday 15 December 2026; the dates expected below depend on it.
        Clock::setFixed(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
    }
    void TearDown() override
    {
        closeOpenWindows();
        WindowFactory::reset();
        StartupHooks::reset();
        menus::resetServices();
        SchemaTest::TearDown();
    }
    // Leaving out the last argument binds an invalid QVariant, which is stored as NULL and means
    // the task is still open.
    void addTask(const QString& key, const QString& subject, const QDate& due,
                 const QVariant& completed = {})
    {
        db().execNative(QStringLiteral("INSERT INTO todo (db, k, subject, due, icon, completed) "
                                       "VALUES ('HQ', ?1, ?2, ?3, 2, ?4)"),
                        {key, subject, due, completed});
    }
    std::unique_ptr<frmtodo> open()
    {
        auto window = std::make_unique<frmtodo>();
        // The unique_ptr owns the window. If closing it also deleted it, the pointer would delete
        // the same object a second time.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        return window;
    }
    // Puts each row on one line with marks for its state, such as "Call parents | Tuesday Dec 15,
    // 2026 | red", so that order, dates, colour and ticks are compared in one go.
    static QStringList shown(frmtodo& todo)
    {
        QStringList rows;
        for (int n = 0; n < todo.ctList1->topLevelItemCount(); ++n) {
            const QTreeWidgetItem* item = todo.ctList1->topLevelItem(n);
            rows << item->text(frmtodo::SubjectColumn) + " | " + item->text(frmtodo::DueColumn) +
                        (item->foreground(frmtodo::SubjectColumn).color() == Qt::red ? " | red"
                                                                                     : "") +
                        (item->checkState(frmtodo::SubjectColumn) == Qt::Checked ? " | done" : "");
        }
        return rows;
    }
    QString stored(const QString& key, const char* column)
    {
        // A column name cannot be bound as a parameter, so it is put into the text of the
        // statement, while the key is bound. NULL comes back as "(null)" to set it apart from an
        // empty text.
        const QVariant value = db().scalarNative(
            QStringLiteral("SELECT %1 FROM todo WHERE k = ?1").arg(QLatin1String(column)), {key});
        return value.isNull() ? QStringLiteral("(null)") : value.toString();
    }
    static void type(QLineEdit* box, const QString& text)
    {
        box->selectAll();
        QTest::keyClicks(box, text);
    }
};

TEST_F(TodoListTest, OpenTasksAreListedByDueDateAndThoseDueTodayStandInRed)
{
    // Inserted later task first, so the expected order can come only from sorting by due date. The
    // completed one would head the list by date but must not appear at all.
    addTask("HQ.2", "Order belts", QDate(2026, 12, 16));
    addTask("HQ.1", "Call parents", QDate(2026, 12, 15));
    addTask("HQ.3", "Old", QDate(2026, 12, 1), 46000.0);
    auto todo = open();
    EXPECT_EQ(todo->windowTitle(), "Todo List");
    EXPECT_EQ(shown(*todo), QStringList({"Call parents | Tuesday Dec 15, 2026 | red",
                                         "Order belts | Wednesday Dec 16, 2026"}));
    EXPECT_EQ(todo->txtNewTask->text(), "Call parents") << "the first task is chosen";
}

TEST_F(TodoListTest, NewAndEditedTasksKeepApostrophesAndEmptyNotesAreNull)
{
    auto todo = open();
    todo->cmdCancel_Click();
    EXPECT_TRUE(todo->cmdSave->toolTip().contains(QStringLiteral("task box")));
    todo->startNewTask();
    EXPECT_FALSE(todo->cmdSave->isEnabled());
    type(todo->txtNewTask, QStringLiteral("   "));
    EXPECT_FALSE(todo->cmdSave->isEnabled()) << "spaces are no subject";
    EXPECT_TRUE(todo->cmdSave->toolTip().contains(QStringLiteral("Type the task in the task box")))
        << todo->cmdSave->toolTip().toStdString();
    type(todo->txtNewTask, QStringLiteral("Fix O'Brien's gi"));
    EXPECT_TRUE(todo->cmdSave->isEnabled());
    EXPECT_FALSE(todo->cmdSave->toolTip().contains(QStringLiteral("task box")));
    todo->txtNotes->setText(QStringLiteral("Sensei's note"));
    todo->ctDropDateNewTask->setDate(QDate(2026, 12, 20));
    todo->cmdSave->click();
    // The test starts without tasks, so the single row in the table is the one just saved.
    const QString key = db().scalarNative(QStringLiteral("SELECT k FROM todo")).toString();
    EXPECT_EQ(stored(key, "subject"), "Fix O'Brien's gi");
    EXPECT_EQ(stored(key, "notes"), "Sensei's note");
    EXPECT_EQ(shown(*todo), QStringList{"Fix O'Brien's gi | Sunday Dec 20, 2026"});
    // Saving puts the entry back to its prompt and locks the notes until a task is chosen or
    // begun.
    EXPECT_EQ(todo->txtNewTask->text(), "Click Here to Add a New Task");
    EXPECT_FALSE(todo->txtNotes->isEnabled());

    // Choosing the row loads it into the entry, so the next save updates the same key instead of
    // adding a second task.
    todo->ctList1->setCurrentItem(todo->ctList1->topLevelItem(0));
    type(todo->txtNewTask, QStringLiteral("Fix Ann's gi"));
    todo->txtNotes->clear();
    todo->cmdSave->click();
    EXPECT_EQ(stored(key, "subject"), "Fix Ann's gi");
    EXPECT_EQ(stored(key, "notes"), "(null)");
    EXPECT_EQ(shown(*todo), QStringList{"Fix Ann's gi | Sunday Dec 20, 2026"});
}

TEST_F(TodoListTest, TheCompletedBoxIsLoadedFromTheTaskAndUntickingClearsIt)
{
    auto todo = open();
    todo->startNewTask();
    type(todo->txtNewTask, QStringLiteral("Done already"));
    todo->chkNewTask->setChecked(true);
    todo->cmdSave->click();
    const QString key = db().scalarNative(QStringLiteral("SELECT k FROM todo")).toString();
    EXPECT_NE(stored(key, "completed"), "(null)");
    // No date was set, so the task is due today, yet it is marked done and not red. Once the tick
    // is taken away below, the same date turns it red.
    EXPECT_EQ(shown(*todo), QStringList{"Done already | Tuesday Dec 15, 2026 | done"});

    todo->ctList1->setCurrentItem(todo->ctList1->topLevelItem(0));
    EXPECT_TRUE(todo->chkNewTask->isChecked()) << "the box shows the task";
    todo->chkNewTask->setChecked(false);
    todo->cmdSave->click();
    EXPECT_EQ(stored(key, "completed"), "(null)");
    EXPECT_EQ(shown(*todo), QStringList{"Done already | Tuesday Dec 15, 2026 | red"});

    // Ticks the box in the list itself, which is written without pressing Save, unlike the box in
    // the entry.
    todo->ctList1->topLevelItem(0)->setCheckState(frmtodo::SubjectColumn, Qt::Checked);
    EXPECT_NE(stored(key, "completed"), "(null)") << "a tick is written at once";
    EXPECT_EQ(shown(*todo), QStringList{"Done already | Tuesday Dec 15, 2026 | done"})
        << "and stays listed";
    // The first window goes before the second is opened; the new one reads the table again and
    // leaves out completed tasks.
    todo.reset();
    todo = open();
    EXPECT_TRUE(shown(*todo).isEmpty()) << "gone at the next opening";
}

TEST_F(TodoListTest, DeleteRemovesTheChosenTaskAtOnceAndNothingWithoutOne)
{
    addTask("HQ.1", "First", QDate(2026, 12, 18));
    addTask("HQ.2", "Second", QDate(2026, 12, 19));
    auto todo = open();
    // Opening the list chooses the first task. Clearing the selection leaves that row current in
    // Qt's terms, so this shows that Delete goes by the selection and not by the current row.
    todo->ctList1->clearSelection();
    QTest::keyClick(todo->ctList1, Qt::Key_Delete);
    EXPECT_EQ(shown(*todo).size(), 2);
    EXPECT_EQ(stored("HQ.1", "deleted"), "(null)");

    todo->ctList1->setCurrentItem(todo->ctList1->topLevelItem(1));
    QTest::keyClick(todo->ctList1, Qt::Key_Delete);
    EXPECT_EQ(shown(*todo), QStringList{"First | Friday Dec 18, 2026"});
    // The row is stamped and not erased, so its key can still be read after it has left the list.
    EXPECT_NE(stored("HQ.2", "deleted"), "(null)");
    EXPECT_TRUE(dialogs().asked().isEmpty()) << "no question";
}

TEST_F(TodoListTest, ATaskDeletedInAnotherListIsNotWrittenAndLeavesThisList)
{
    addTask("HQ.1", "First", QDate(2026, 12, 18));
    addTask("HQ.2", "Second", QDate(2026, 12, 19));
    auto todo = open();
    const auto deletedElsewhere = [&](const char* key) {
        // Uses a connection of its own to the same database, so the change reaches the table
        // without the open list taking part in it.
        Db::Connection other;
        other.open(db().connectionString());
        other.execNative(QStringLiteral("UPDATE todo SET deleted = 46000 WHERE k = ?"),
                         {QString::fromLatin1(key)});
    };
    const auto refusedNamingTheTask = [&](const char* task) {
        // A failed assertion leaves only this lambda and not the test. Exactly one message is
        // expected, and it is cleared at the end so that the next check starts from none.
        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_EQ(dialogs().messages().first().icon, Dialogs::Icon::Warning);
        EXPECT_EQ(dialogs().messages().first().title, "Changed Elsewhere");
        EXPECT_TRUE(dialogs().messages().first().text.startsWith(
            QStringLiteral("The task \"%1\" was deleted elsewhere").arg(QLatin1String(task))))
            << dialogs().messages().first().text.toStdString();
        dialogs().clear();
    };
    todo->ctList1->setCurrentItem(todo->ctList1->topLevelItem(0));
    type(todo->txtNewTask, QStringLiteral("Renamed"));
    deletedElsewhere("HQ.1");
    dialogs().clear();
    todo->cmdSave->click();
    // The message uses the stored subject "First", not the "Renamed" that was typed and never
    // saved.
    refusedNamingTheTask("First");
    EXPECT_EQ(stored("HQ.1", "subject"), "First");
    EXPECT_EQ(shown(*todo), QStringList{"Second | Saturday Dec 19, 2026"});
    EXPECT_EQ(todo->txtNewTask->text(), "Click Here to Add a New Task") << "the entry let go";
    EXPECT_FALSE(todo->cmdSave->isEnabled());

    // Deleted here after it was deleted elsewhere: the row goes too.
    todo->ctList1->setCurrentItem(todo->ctList1->topLevelItem(0));
    deletedElsewhere("HQ.2");
    QTest::keyClick(todo->ctList1, Qt::Key_Delete);
    refusedNamingTheTask("Second");
    EXPECT_TRUE(shown(*todo).isEmpty());
    // The earlier stamp is still there, so the second deletion did not write over it.
    EXPECT_EQ(stored("HQ.2", "deleted"), "46000");

    // Ticked done after it was deleted elsewhere, while a new task is being typed: the row goes
    // and the new task stays in the entry. A long task is named by its first words.
    addTask("HQ.3", "Order new mats for the junior class before the spring grading",
            QDate(2026, 12, 20));
    todo.reset();
    todo = open();
    todo->startNewTask();
    type(todo->txtNewTask, QStringLiteral("Order mats"));
    deletedElsewhere("HQ.3");
    todo->ctList1->topLevelItem(0)->setCheckState(frmtodo::SubjectColumn, Qt::Checked);
    refusedNamingTheTask("Order new mats for the junior class...");
    // The row does not leave during the tick itself, so events are run for up to five seconds
    // until the list is empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(*todo).isEmpty(); }, 5000))
        << "the row leaves once the tick is handled";
    EXPECT_EQ(stored("HQ.3", "completed"), "(null)");
    // The refused tick concerns another task, so the half-typed new one must come through
    // untouched.
    EXPECT_EQ(todo->txtNewTask->text(), "Order mats");
}

TEST_F(TodoListTest, TheStartupStepOpensTheListAndF9Reaches)
{
    Settings::registerWindows();
    // The hook is filled in by registerWindows(), so it is checked before it is called.
    ASSERT_TRUE(StartupHooks::hooks().openTodo);
    StartupHooks::hooks().openTodo();
    const QList<QWidget*> open = WindowFactory::loadedOfKind(TodoKind);
    ASSERT_EQ(open.size(), 1);
    EXPECT_TRUE(open.first()->isVisible());
    StartupHooks::hooks().openTodo();
    EXPECT_EQ(WindowFactory::loadedOfKind(TodoKind).size(), 1) << "one list, brought forward";
}

} // namespace
