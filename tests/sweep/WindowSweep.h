// Gives a window every key and click a user gives it: every item of its own menus, focus on
// each control that takes it, then the keys of the key table; clicks, double clicks and a drag that
// goes nowhere on each list's rows, empty space and column headers, a row of another window's
// list dropped on each list that takes drops, and on the items, middle and corners of the
// timetables, calendars, span bars and picture boxes. What each key or click wrote
// to the school's file and which error boxes it brought up are kept, named after the window,
// control and key.
#pragma once

#include "core/Dialogs.h"

#include <QList>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTabBar>
#include <QWidget>
#include <functional>
#include <utility>

class GridView;

namespace sweeptest {

struct SweepKey
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* name;
};

// Ctrl, Shift and Alt alone; the Ctrl shortcuts; the function, editing and moving keys; letters
// and digits typed; the keys that may close a window or leave the control (Tab, Return, Escape)
// last.
const QList<SweepKey>& sweepKeys();

// Answers every question as a user who declines would (Cancel, else No, else the only button;
// or No before Cancel, which gives up a window's changes where Cancel goes on editing), but for
// the one question chosen to be answered Yes or OK; cancels every input box, file, print and
// colour dialog, and keeps the boxes that alarm: a critical or warning icon, or the title
// "Error", whatever else they say, unless `expected` takes them.
class DecliningDialogs final : public Dialogs::Provider
{
public:
    DecliningDialogs();
    ~DecliningDialogs() override;

    QStringList errors; // "what the sweep was doing: the title: the text" of each alarming box
    QString doing;      // what the sweep is doing: "control, key" or "list, click on place"
    bool cancelFirst = true;
    // The title of the question answered Yes (or OK where it offers no Yes) instead, the first
    // time it is asked; "": none.
    QString yesTo;
    QStringList asked; // the title of each question (Yes, or OK with Cancel or No), in turn
    QString saidYes;   // "what the sweep was doing: the title: the text" of the one answered Yes
    QString yesDoing;  // what the sweep was doing then
    // Given each question before it is answered, to look at how it is shown; null: nobody.
    std::function<void(const Dialogs::Message&)> shown;
    // A box that alarms rightly where the sweep goes (a required field left empty, ...).
    std::function<bool(const Dialogs::Message&)> expected;

    // Keeps the box when it alarms and is not expected; a message box shown past the dialog
    // layer comes here too.
    void note(const Dialogs::Message& message);

    Dialogs::Button message(const Dialogs::Message& message) override;
    std::optional<QString> input(const QString& title, const QString& prompt,
                                 const QString& defaultText) override;
    QString openFile(const Dialogs::FileRequest& request) override;
    QString chooseSaveFile(const Dialogs::FileRequest& request) override;
    QString chooseFolder(const QString& title, const QString& folder) override;
    std::optional<Dialogs::PrinterChoice>
    choosePrinter(const QString& title, const Dialogs::PrinterChoice& current) override;
    std::optional<Dialogs::PrinterChoice>
    printerSetup(const Dialogs::PrinterChoice& current) override;
    std::optional<qint32> colour(qint32 current) override;

private:
    Dialogs::Provider* m_previous;
};

// Where a window's sweep has got to, kept when a key closes the window so that the sweep of the
// window opened again goes on from the next control and key.
struct SweepPlace
{
    int control = 0;
    int key = 0;
    int list = 0;
    int click = 0;
    int menu = 0;   // of the window's menu bar
    int chosen = 0; // menu items chosen so far
    int again = 0;  // of the buttons clicked again with a row selected
    bool done = false;
};

class WindowSweeper
{
public:
    using Tables = QMap<QString, QStringList>;
    // `changes` reads a count that moves whenever anything was committed to the school's file,
    // by any connection; `tables` what the file holds that a user's keys may change (rows,
    // schema, header).
    WindowSweeper(DecliningDialogs& dialogs, std::function<qint64()> changes,
                  std::function<Tables()> tables);

    // Sweeps `window` from `place` on until the sweep is done or the window has closed.
    void sweep(QWidget* window, SweepPlace& place);
    // Starts the record of writes afresh from what the file holds now.
    void restart();
    // Keeps what was written since the last key or click as written unasked by `what`.
    void noteUnasked(const QString& what);
    // How many sweeps run, one inside another's key.
    int depth() const { return m_depth; }
    // The chosen question was answered Yes or OK: the sweep stops there, for the file to be
    // checked.
    bool halted() const { return !m_dialogs.saidYes.isEmpty(); }

    // "control, key: tables" of each key or click that changed tables: those the user confirmed
    // (a button's click, a dialog's Return, the save command) and the others.
    QStringList confirmed;
    QStringList unasked;
    int presses = 0; // keys given
    int clicks = 0;  // clicks and drags given
    // The command a context menu's item ran, set by whoever chose it ("" while none): what it
    // writes is the user's choice.
    QString chosen;
    // Called after each key and click, to look at what the windows show then; null: nobody.
    std::function<void()> looked;
    bool openingMenuBar = false; // a click on the menu bar opens a menu to choose from
    // The list of another window whose first row the sweep drops on each list that takes
    // drops, as the user drags it there; null: nothing is dropped.
    std::function<GridView*()> dropFrom;
    // The menus of the menu bar left out: those that open the same windows from every window,
    // each swept in a row of its own.
    QStringList sharedMenus = {QStringLiteral("&Windows"), QStringLiteral("&Help")};
    DecliningDialogs& dialogs() { return m_dialogs; }

private:
    struct Control
    {
        QPointer<QWidget> widget;
        QList<std::pair<QPointer<QTabBar>, int>> pages; // the tabs chosen when it showed
        bool takesFocus = true;                         // else it is only clicked
    };
    QList<Control> controls(QWidget* window);
    static void showPages(const Control& control);
    void press(QWidget* control, const SweepKey& key);
    void clickLists(QWidget* window, const QList<Control>& lists, SweepPlace& place);
    // Chooses every item of the window's own menus in its menu bar.
    void chooseFromMenuBar(QWidget* window, SweepPlace& place);
    // With each list's first row selected, clicks each button again, those disabled when the
    // window was first listed included (a command that needs a row).
    void pressAgain(QWidget* window, const QList<Control>& found, SweepPlace& place);
    void noteWrites(bool confirming);

    DecliningDialogs& m_dialogs;
    std::function<qint64()> m_changes;
    std::function<Tables()> m_tables;
    qint64 m_written = 0;
    Tables m_stored;
    int m_depth = 0;
};

// Keeps the sweep from hanging in a nested event loop: closes each pop-up (menus, list drops)
// and rejects each modal window the program shows. A modal window of the kind a table row
// sweeps is swept first in its own loop, and so is each dialog the row's window (or its opening)
// opens, named or not, and each dialog that dialog opens, the first time it opens. A context menu
// of the row's window or of such a dialog has its next item chosen, each item once and those of its
// submenus too, as the user picks them with the keys.
class ModalCloser : public QObject
{
public:
    explicit ModalCloser(WindowSweeper& sweeper);
    ~ModalCloser() override;

    // The kind's name (its windows' object name) the row sweeps, and where its sweep is.
    void target(const QString& name, SweepPlace* place);
    // A dialog swept elsewhere (a row of its own) is closed unswept; each other dialog is swept
    // the first time it opens in any row.
    void sweptElsewhere(const QString& name) { m_sweptDialogs.insert(name); }
    QPointer<QWidget> shown; // the last window of the target kind shown
    QStringList swept;       // the dialogs swept, by name or class and title, in turn
    bool sweptModal = false; // a modal window of the kind was swept in its own loop

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Chooses the menu's next item not chosen yet, else opens its next submenu with an item
    // left; false when there is none.
    bool chooseNext(QMenu* menu);

    WindowSweeper& m_sweeper;
    QString m_target;
    SweepPlace* m_place = nullptr;
    QSet<QString> m_sweptDialogs;     // the dialogs swept, by name or class and title
    QMap<QString, int> m_menuChoices; // each context menu, by its items: how many were chosen
    QSet<QString> m_doneSubmenus;     // the submenus whose every item was chosen
    QString m_openedSubmenu;          // the submenu opened last
};

} // namespace sweeptest
