// Escape in every record window and editor, opened as the program opens them: it is the
// window's Cancel. Unchanged, the window closes without a word; changed, a window without a
// Cancel of its own asks its close question first, and a dialog does what its Cancel does.
#include "billing/ui/dlgContract.h"
#include "billing/ui/dlgcontracttype.h"
#include "core/DataLinks.h"
#include "core/RoutinesUser.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "members/ui/frmStudent.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "tests/app/ProgramMenus.h"
#include "tests/support/ContractSchoolTest.h"
#include "tests/support/ProgramWindows.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <functional>
#include <optional>

namespace {

// What Escape does to a changed window.
enum class Changed
{
    Asks,      // the close question, whose Cancel keeps the window and what was typed
    DropsAsIts // the window's own Cancel, which drops the changes without asking
};

// The named box of the window (an editable combo's text), or the first box a user types into;
// null when there is none.
QLineEdit* textBox(QWidget& window, const QString& name)
{
    if (!name.isEmpty()) {
        if (auto* combo = window.findChild<QComboBox*>(name))
            return combo->lineEdit();
        return window.findChild<QLineEdit*>(name);
    }
    for (QLineEdit* box : window.findChildren<QLineEdit*>()) {
        if (box->window() == &window && box->isVisible() && box->isEnabled() &&
            !box->isReadOnly() && !qobject_cast<QComboBox*>(box->parentWidget()) &&
            !qobject_cast<QAbstractSpinBox*>(box->parentWidget()))
            return box;
    }
    return nullptr;
}

} // namespace

class EscapeCancelsTest : public ContractSchoolTest
{
protected:
    void SetUp() override
    {
        ContractSchoolTest::SetUp();
        school();
        locationsAndArt();
        db().execNative("INSERT INTO [item types] (db, k, name, isstock, [default buy], "
                        "[default sell]) VALUES ('HQ', 'HQ.gloves', 'Sparring Gloves', 1, 20, 35)");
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

    // Opens the window and brings it to the front; null when none opened.
    static QWidget* opened(const WindowKindBase& kind, const std::function<void()>& open)
    {
        open();
        QCoreApplication::processEvents();
        const QList<QWidget*> windows = WindowFactory::loadedOfKind(kind);
        if (windows.isEmpty())
            return nullptr;
        QWidget* window = windows.last();
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        return QTest::qWaitForWindowActive(window) ? window : nullptr;
    }

    // Escape where the keyboard is.
    static void escape(QWidget& window)
    {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == &window ? focus : &window, Qt::Key_Escape);
        QCoreApplication::processEvents();
    }

private:
    std::optional<ProgramWindows> m_windows;
};

TEST_F(EscapeCancelsTest, EscapeIsCancelInEveryRecordWindow)
{
    struct Opening
    {
        const char* what;
        const WindowKindBase* kind;
        std::function<void()> open;
        Changed changed;
        QStringList boxes = {}; // the boxes typed into; the first one when none is named
    };
    const auto fromSchedule = [](const char* key) {
        return [key] {
            ProgramMenus::choose(ProgramMenus::browser(), "sched");
            ProgramMenus::choose(ProgramMenus::listOf(ScheduleKind), key);
        };
    };
    const QString member = school().ben;
    const std::vector<Opening> openings = {
        {"member", &StudentKind, [member] { Routines::openstudent(member, QString()); },
         Changed::Asks},
        {"new member", &StudentKind, [] { Routines::openstudent(QString(), QString()); },
         Changed::Asks},
        {"class-time editor", &ClassNameKind, fromSchedule("add"), Changed::Asks},
        {"holiday editor",
         &HolidayKind,
         fromSchedule("addholiday"),
         Changed::Asks,
         {QStringLiteral("cmbtypes"), QStringLiteral("txtname")}},
        {"transaction", &PaymentKind,
         [member] { Routines::openpayment(member, nullptr, -1, nullptr, QString()); },
         Changed::Asks},
        {"purchase order", &PurchaseOrderKind,
         [] { Routines::openpurchaseorder(QString(), QString(), nullptr); }, Changed::Asks},
        {"item", &StockItemKind,
         [] { Routines::openstockitem(QStringLiteral("HQ.gloves"), QString()); }, Changed::Asks},
        {"supplier", &SupplierKind, [] { Routines::opensupplier(QString()); }, Changed::Asks},
        {"grading event", &EventDialogKind, [] { Routines::openeventdialog(QString(), nullptr); },
         Changed::Asks},
        {"report definition", &ReportKind,
         [] { Routines::openreport(QString(), false, QString()); }, Changed::Asks},
        {"venue", &DojangKind, [] { Routines::opendojang(QStringLiteral("HQ.loc"), nullptr); },
         Changed::DropsAsIts},
        {"options",
         &OptionsKind,
         [] {
             WindowFactory::NewWindow options(OptionsKind);
             options.show();
         },
         Changed::Asks,
         {QStringLiteral("txtphoto")}},
        {"contract type", &ContractTypeKind,
         [] {
             auto* type = new dlgcontracttype;
             type->setagreement(QStringLiteral("HQ.type1"));
             type->show();
         },
         Changed::DropsAsIts},
        {"contract signing",
         &ContractKind,
         [this] {
             dlgContract& signing = dlgContract::shared();
             signing.newcontract(school().adults);
             signing.show();
         },
         Changed::Asks,
         {QStringLiteral("Text8")}},
        {"contract", &ContractConfigKind, [] { Routines::opencontractconfig(QString(), nullptr); },
         Changed::DropsAsIts},
        {"fee", &FeeKind,
         [] {
             // Not modal here, so that the test can give it keys.
             WindowFactory::NewWindow fee(FeeKind);
             fee->set_fee(QString(), nullptr, QString());
             fee.show();
         },
         Changed::DropsAsIts},
        {"art editor", &StylesKind,
         [] {
             WindowFactory::NewWindow editor(StylesKind);
             editor->setstyle(QStringLiteral("HQ.karate"), false);
             editor.show();
         },
         Changed::DropsAsIts},
    };

    for (const Opening& opening : openings) {
        SCOPED_TRACE(opening.what);
        // Unchanged: Escape closes it without a word.
        QPointer<QWidget> window = opened(*opening.kind, opening.open);
        ASSERT_TRUE(window) << "no window opened";
        dialogs().clear();
        escape(*window);
        // A button answering Escape clicks after it has shown itself pressed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window || !window->isVisible(); }, 2000))
            << "Escape left the window open";
        for (const Dialogs::RecordingDialogs::Asked& asked : dialogs().asked())
            ADD_FAILURE() << "asked " << asked.message.text.toStdString();
        closeOpenWindows();

        // Changed.
        window = opened(*opening.kind, opening.open);
        ASSERT_TRUE(window) << "no window opened";
        QPointer<QLineEdit> box;
        for (const QString& name :
             opening.boxes.isEmpty() ? QStringList{QString()} : opening.boxes) {
            box = textBox(*window, name);
            ASSERT_TRUE(box) << "no box to type into: " << name.toStdString();
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, QStringLiteral("5"));
        }
        const std::string boxName = box->objectName().toStdString();
        const QString typed = box->text();
        dialogs().clear();
        dialogs().answer(Dialogs::Cancel);
        escape(*window);
        static_cast<void>(QTest::qWaitFor(
            [&] { return !window || !window->isVisible() || !dialogs().asked().isEmpty(); }, 2000));
        if (opening.changed == Changed::Asks) {
            EXPECT_EQ(dialogs().asked().size(), 1)
                << "no close question after typing into " << boxName
                << (window && window->isVisible() ? ", still open" : ", closed");
            if (dialogs().asked().size() != 1) {
                closeOpenWindows();
                continue;
            }
            // The close question; a window that cannot save what was typed offers to drop it.
            const Dialogs::Message asked = dialogs().asked().front().message;
            EXPECT_TRUE(asked.buttons == (Dialogs::Yes | Dialogs::No | Dialogs::Cancel) ||
                        asked.buttons == (Dialogs::Ok | Dialogs::Cancel))
                << asked.text.toStdString();
            ASSERT_TRUE(window);
            EXPECT_TRUE(window->isVisible()) << "Cancel to the question closed the window";
            ASSERT_TRUE(box);
            EXPECT_EQ(box->text(), typed);
        } else {
            for (const Dialogs::RecordingDialogs::Asked& asked : dialogs().asked())
                ADD_FAILURE() << "asked " << asked.message.text.toStdString();
            EXPECT_TRUE(!window || !window->isVisible()) << "Escape left the window open";
        }
        dialogs().clear();
        closeOpenWindows();
    }
}

// Escape in an open cell editor is the editor's: it gives up the edit and leaves the window
// open; the next Escape is the window's.
TEST_F(EscapeCancelsTest, AnOpenCellEditorTakesEscapeForItself)
{
    QPointer<QWidget> window = opened(
        StudentKind, [this] { Routines::openstudent(school().anna, QStringLiteral("HQ.karate")); });
    ASSERT_TRUE(window);
    auto* grades = window->findChild<GridView*>(QStringLiteral("tlstgradings"));
    ASSERT_NE(grades, nullptr);
    auto* member = qobject_cast<frmStudent*>(window.data());
    ASSERT_NE(member, nullptr);
    member->selecttab(frmStudent::Grades);
    // The page fills once it is shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grades->grid().rowCount() > 0; }, 2000));
    grades->editCell(0, 2);
    QCoreApplication::processEvents();
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && grades->viewport()->isAncestorOf(editor)) << "no cell editor open";

    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(dialogs().asked().size(), 0);

    escape(*window);
    EXPECT_TRUE(!window || !window->isVisible()) << "the second Escape left the window open";
    EXPECT_EQ(dialogs().asked().size(), 0);
}
