/*
 * Misbehaves on purpose, once per kind of window, when the plant key reaches a widget of the
 * member list or, for one plant, of the contracts. The application-wide event filter picks out
 * that key press, marks the window's kind as done and runs the one fault chosen at construction.
 * Faults in the data go through the program's connection or a second one; the helpers build most
 * of the faults in what is shown, from names read out of the database.
 */
#include "tests/sweep/PlantedKey.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/ui/EventGuard.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/popupmenu/PopupMenu.h"
#include "platform/popupmenu/ui/PopupMenuView.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QVBoxLayout>
#include <QWidget>
#include <csignal>
#include <stdexcept>

namespace sweeptest {
namespace {

// Ordered by id, so the same data gives the same name on each run.
QString firstMembersName(Db::Connection& program)
{
    return program.scalarNative(QStringLiteral("SELECT [given names] FROM members ORDER BY id"))
        .toString();
}

// A label of the window reads the name as markup, as a label told so would, and lays it out.
void showRichLabel(QWidget* window, const QString& name)
{
    auto* label = new QLabel(window);
    label->setTextFormat(Qt::RichText);
    label->setText(name);
    // No layout places this label, so it takes its size from its text here; added to a window
    // already shown, it stays hidden until show().
    label->adjustSize();
    label->show();
}

// A window beside `owner`, closed with it, whose combo holds the longest family name and takes
// its width, as one would past the program's cap.
void showUncappedCombo(QWidget* owner, Db::Connection& program)
{
    auto* window = new QWidget(owner, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* combo = new QComboBox(window);
    // length() counts characters, so this is the longest name in letters, not necessarily the
    // widest on screen.
    combo->addItem(
        program.scalarNative(QStringLiteral("SELECT fname FROM family ORDER BY length(fname) DESC"))
            .toString());
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    (new QVBoxLayout(window))->addWidget(combo);
    // Style and font decide the size hint and the window is not shown yet, so both are polished
    // before measuring. The maximum is lifted after that, so a cap set while polishing does not
    // hold.
    window->ensurePolished();
    combo->ensurePolished();
    combo->setMaximumWidth(QWIDGETSIZE_MAX);
    combo->setMinimumWidth(combo->minimumSizeHint().width());
    window->show();
}

// The names a query reads as captions of a context menu, read as the caption syntax reads them.
void showNamesAsCaptions(QWidget* owner, Db::Connection& program, const QString& names)
{
    PopupMenu captions;
    // The query must return a column called `name`.
    for (auto rows = program.openRecordset(names); !rows->eof(); rows->moveNext())
        captions.addItem(rows->textOr(QStringLiteral("name"), {}));
    auto* menu = new QMenu(owner);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    PopupMenuView::fill(captions, 0, menu, false);
    // popup() returns at once, unlike exec(), so the menu outlives this function and deletes
    // itself on closing.
    menu->popup(owner->mapToGlobal(QPoint(10, 10)));
}

// The first member's window, its current venue box as wide at least as its longest venue.
void widenByVenue(Db::Connection& program)
{
    Routines::openstudent(
        program.scalarNative(QStringLiteral("SELECT k FROM members ORDER BY id")).toString(),
        QString());
    const QList<QWidget*> open = WindowFactory::loadedOfKind(StudentKind);
    if (open.isEmpty())
        return;
    // A layout holding the box counts this minimum, so the window's own least width can grow with
    // it.
    if (auto* venue = open.last()->findChild<QComboBox*>(QStringLiteral("cmbcurdojang")))
        venue->setMinimumWidth(venue->minimumSizeHint().width());
}

} // namespace

bool PlantedKey::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() ||
        static_cast<QKeyEvent*>(event)->key() != kPlantKey)
        return false;
    const WindowKindBase* kind = WindowKinds::of(static_cast<QWidget*>(watched)->window());
    // True for one plant only: with TableWrite, say, F11 in the contracts is passed on untouched.
    const bool contracts = kind == &ContractsKind && m_plant == Plant::UnbalancedOnYesInContracts;
    if ((kind != &MemberListKind && !contracts) || m_done.contains(kind))
        return false;
    // Marked before the fault runs, as a question may run its own event loop and a plant key
    // pressed there must not start it again.
    m_done.insert(kind);
    Db::Connection& program = DBCalls::gConn();
    switch (m_plant) {
    // The constructor installs no filter for None.
    case Plant::None:
        break;
    case Plant::Crash:
        std::raise(SIGSEGV);
        break;
    case Plant::GuardedError:
        EventGuard::run([] { throw std::runtime_error("a planted failure"); });
        break;
    case Plant::CriticalBox:
        Dialogs::inform(QStringLiteral("Members"), QStringLiteral("A planted critical box."),
                        Dialogs::Icon::Critical);
        break;
    case Plant::WarningBox:
        Dialogs::inform(QStringLiteral("Members"), QStringLiteral("A planted warning."),
                        Dialogs::Icon::Warning);
        break;
    case Plant::TableWrite:
        program.execNative(QStringLiteral("UPDATE members SET surname = 'Planted'"));
        break;
    case Plant::SecondConnectionWrite:
        // A change count kept by `program` does not include rows written through another
        // connection.
        Db::openAux(program)->execNative(
            QStringLiteral("UPDATE members SET surname = 'Written apart'"));
        break;
    case Plant::UserVersion:
        // Changes the database header and no table row.
        program.execNative(QStringLiteral("PRAGMA user_version = 4242"));
        break;
    case Plant::CreateTable:
        program.execNative(QStringLiteral("CREATE TABLE planted (x INTEGER)"));
        break;
    case Plant::CreateTableAs:
        // WHERE 0 copies no rows, so only the schema changes.
        program.execNative(QStringLiteral("CREATE TABLE planted AS SELECT k FROM members WHERE 0"));
        break;
    case Plant::UnbalancedOnYes:
        // tablesAYesMayChange lists nothing under this title, so a Yes that writes to ledger is
        // outside what it allows. The row posts 5 with no row of -5 against it.
        if (Dialogs::confirm(QStringLiteral("Planted question"),
                             QStringLiteral("Post one side of an entry?")))
            program.execNative(QStringLiteral("INSERT INTO ledger (db, k, amt) VALUES ('HQ', "
                                              "'HQ.planted', 5)"));
        break;
    case Plant::UnbalancedOnYesInContracts:
        // The question stands before `contracts` in the condition, so it is asked in both windows.
        if (Dialogs::confirm(QStringLiteral("Planted question"),
                             QStringLiteral("Post one side of an entry?")) &&
            contracts)
            program.execNative(QStringLiteral("INSERT INTO ledger (db, k, amt) VALUES ('HQ', "
                                              "'HQ.planted', 5)"));
        break;
    case Plant::RichLabel:
        showRichLabel(static_cast<QWidget*>(watched)->window(), firstMembersName(program));
        break;
    case Plant::RichBox: {
        // Left open beside the window, which takes it along as it closes.
        auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Members"),
                                    firstMembersName(program), QMessageBox::Ok,
                                    static_cast<QWidget*>(watched)->window());
        box->setTextFormat(Qt::RichText);
        // Non-modal, so ModalCloser does not close it as it does a modal box.
        box->setWindowModality(Qt::NonModal);
        box->setAttribute(Qt::WA_ShowWithoutActivating);
        box->show();
        break;
    }
    case Plant::UncappedCombo:
        showUncappedCombo(static_cast<QWidget*>(watched)->window(), program);
        break;
    case Plant::MarkupCaption:
        showNamesAsCaptions(static_cast<QWidget*>(watched)->window(), program,
                            QStringLiteral("SELECT name FROM reports"));
        break;
    case Plant::ViewCaptions:
        showNamesAsCaptions(static_cast<QWidget*>(watched)->window(), program,
                            QStringLiteral("SELECT name FROM views"));
        break;
    case Plant::VenueWidensMemberWindow:
        widenByVenue(program);
        break;
    case Plant::FirstClassUnasked:
        // Reads the row without asking eof() first, so the outcome depends on Classes having one.
        EventGuard::run([&program] {
            program.openRecordset(QStringLiteral("SELECT description FROM Classes"))
                ->value(QStringLiteral("description"));
        });
        break;
    }
    return true;
}

} // namespace sweeptest
