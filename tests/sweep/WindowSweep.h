// Gives a window every key and click a user gives it: every item of its own menus, focus on
// each control that takes it, then the keys of the key table; clicks, double clicks and a drag that
// goes nowhere on each list's rows, empty space and column headers, and on the items, middle and
// corners of the timetables, calendars, span bars and picture boxes. What each key or click wrote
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

namespace sweeptest {

struct SweepKey
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* name;
};

// Ctrl, Shift and Alt alone; the Ctrl shortcuts; the editing, moving and function keys; the keys
// that may close a window (Return, Escape) last.
const QList<SweepKey>& sweepKeys();

// Answers every question as a user who declines would (Cancel, else No, else the only button;
// or No before Cancel, which gives up a window's changes where Cancel goes on editing), cancels
// every input box, file, print and colour dialog, and keeps the error boxes.
class DecliningDialogs final : public Dialogs::Provider
{
public:
    DecliningDialogs();
    ~DecliningDialogs() override;

    QStringList errors; // "what the sweep was doing: the text" of each error box
    QString doing;      // what the sweep is doing: "control, key" or "list, click on place"
    bool cancelFirst = true;

    Dialogs::Button message(const Dialogs::Message& message) override;
    std::optional<QString> input(const QString& title, const QString& prompt,
                                 const QString& defaultText) override;
    QString openFile(const Dialogs::FileRequest& request) override;
    QString saveFile(const Dialogs::FileRequest& request) override;
    QString chooseFolder(const QString& title, const QString& folder) override;
    std::optional<Dialogs::PrinterChoice> print(const QString& title,
                                                const Dialogs::PrinterChoice& current) override;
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
    bool done = false;
};

class WindowSweeper
{
public:
    using Tables = QMap<QString, QStringList>;
    // `changes` reads how many rows the program's connection has written so far; `tables` the
    // rows of the tables a user's keys may change.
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

    // "control, key: tables" of each key or click that changed tables: those the user confirmed
    // (a button's click, a dialog's Return, the save command) and the others.
    QStringList confirmed;
    QStringList unasked;
    int presses = 0; // keys given
    int clicks = 0;  // clicks and drags given
    // The command a context menu's item ran, set by whoever chose it ("" while none): what it
    // writes is the user's choice.
    QString chosen;
    bool openingMenuBar = false; // a click on the menu bar opens a menu to choose from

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
// sweeps is swept first in its own loop, and so is each dialog the row's window opens, the
// first time it opens. A context menu of the row's window has its next item chosen, each item
// once and those of its submenus too, as the user picks them with the keys.
class ModalCloser : public QObject
{
public:
    explicit ModalCloser(WindowSweeper& sweeper);
    ~ModalCloser() override;

    // The kind's name (its windows' object name) the row sweeps, and where its sweep is.
    void target(const QString& name, SweepPlace* place);
    QPointer<QWidget> shown; // the last window of the target kind shown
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
    QSet<QString> m_sweptDialogs;     // the dialogs the row's window opened, swept once each
    QMap<QString, int> m_menuChoices; // each context menu, by its items: how many were chosen
    QSet<QString> m_doneSubmenus;     // the submenus whose every item was chosen
    QString m_openedSubmenu;          // the submenu opened last
};

} // namespace sweeptest
