// The record window frame, through a small supplier editor and a small dialog built on it: the
// close with each answer of its question, a save that fails, the kind's size limit, and a
// dialog's result.
#include "lists/ui/RecordFrame.h"

#include "core/DBCalls.h"
#include "core/RecordingDialogs.h"
#include "core/StartupFailure.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/WindowKinds.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/base/Twips.h"
#include "tests/support/TalvoraTest.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// What the small windows share: a name box, and the name as last "stored".
struct SmallRecord
{
    QString stored;
    bool failingSave = false;
    int dropped = 0;
    int released = 0;
};

class frmSmallSupplier : public QWidget, public SupplierWindow, public RecordFrame
{
    Q_OBJECT
    Q_INTERFACES(ReusableWindow SupplierWindow UnsavedWork)
public:
    explicit frmSmallSupplier(SmallRecord& record)
        : RecordFrame(this, lcLists()), txtname(new QLineEdit(this)), m_record(record)
    {
        WindowKinds::mark(this, SupplierKind);
        txtname->setObjectName(QStringLiteral("txtname"));
        txtname->setText(record.stored);
        (new QVBoxLayout(this))->addWidget(txtname);
        frameWindow();
    }
    QString reuseKey() const override { return QStringLiteral("HQ.s1"); }
    void set_supplier(const QString&) override {}

    QLineEdit* const txtname;

protected:
    void closeEvent(QCloseEvent* event) override { closeRecord(event); }
    bool unsavedChanges() const override { return txtname->text() != m_record.stored; }
    CloseQuestion closeQuestion() const override
    {
        return {.text = saveChangesTo(txtname->text() + QStringLiteral(" ?"))};
    }
    bool saveRecord() override
    {
        if (m_record.failingSave)
            throw talvora::Error(QStringLiteral("The supplier was not saved: the disk is full."));
        m_record.stored = txtname->text();
        return true;
    }
    void dropChanges() override { ++m_record.dropped; }
    void recordClosed() override { ++m_record.released; }

private:
    SmallRecord& m_record;
};

class dlgSmallArt : public QDialog, public RecordFrame
{
    Q_OBJECT
public:
    explicit dlgSmallArt(SmallRecord& record)
        : RecordFrame(this, lcLists()), txtname(new QLineEdit(this)), m_record(record)
    {
        txtname->setText(record.stored);
    }

    QLineEdit* const txtname;

protected:
    void closeEvent(QCloseEvent* event) override { closeRecord(event); }
    bool unsavedChanges() const override { return txtname->text() != m_record.stored; }
    CloseQuestion closeQuestion() const override
    {
        return {.title = QStringLiteral("Save Changes?"),
                .text = saveChangesTo(QLatin1Char('\'') + txtname->text() + QStringLiteral("'?"))};
    }
    bool saveRecord() override
    {
        m_record.stored = txtname->text();
        return true;
    }

private:
    SmallRecord& m_record;
};

class RecordFrameTest : public TalvoraTest
{
};

TEST_F(RecordFrameTest, ClosingAsksAndDoesWhatTheAnswerSays)
{
    const struct
    {
        const char* name;
        Dialogs::Button answer;
        bool closes;
        const char* stored;
        int dropped;
    } cases[] = {
        {"Yes saves and closes", Dialogs::Yes, true, "Acme Sports", 0},
        {"No drops the edits and closes", Dialogs::No, true, "Acme", 1},
        {"Cancel keeps the window and what was typed", Dialogs::Cancel, false, "Acme", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SmallRecord record{.stored = QStringLiteral("Acme")};
        QPointer<frmSmallSupplier> window = new frmSmallSupplier(record);
        window->show();
        window->txtname->setText(QStringLiteral("Acme Sports"));
        dialogs().clear();
        dialogs().answer(c.answer);

        EXPECT_EQ(window->close(), c.closes);
        ASSERT_EQ(dialogs().messages().size(), 1);
        const Dialogs::Message& asked = dialogs().messages().first();
        EXPECT_EQ(asked.title, QStringLiteral("Save Changes"));
        EXPECT_EQ(asked.text, QStringLiteral("Save changes to Acme Sports ?"));
        EXPECT_EQ(asked.buttons, Dialogs::Yes | Dialogs::No | Dialogs::Cancel);
        EXPECT_EQ(record.stored, QString::fromUtf8(c.stored));
        EXPECT_EQ(record.dropped, c.dropped);
        EXPECT_EQ(record.released, c.closes ? 1 : 0);
        EXPECT_EQ(Routines::loadedForms().contains(window.data()), !c.closes);
        QCoreApplication::processEvents();
        EXPECT_EQ(window.isNull(), c.closes);
        if (window) {
            EXPECT_EQ(window->txtname->text(), QStringLiteral("Acme Sports"));
            window->closeWithoutAsking();
            QCoreApplication::processEvents();
            EXPECT_TRUE(window.isNull());
        }
    }
}

TEST_F(RecordFrameTest, AFailedSaveKeepsTheWindowOpenWithWhatWasTyped)
{
    SmallRecord record{.stored = QStringLiteral("Acme"), .failingSave = true};
    QPointer<frmSmallSupplier> window = new frmSmallSupplier(record);
    window->show();
    window->txtname->setText(QStringLiteral("Acme Sports"));
    dialogs().answer(Dialogs::Yes);

    EXPECT_FALSE(window->close());
    // The question, then the error, once.
    ASSERT_EQ(dialogs().messages().size(), 2);
    EXPECT_EQ(dialogs().messages().at(1).text,
              QStringLiteral("The supplier was not saved: the disk is full."));
    QCoreApplication::processEvents();
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->txtname->text(), QStringLiteral("Acme Sports"));
    EXPECT_EQ(record.stored, QStringLiteral("Acme"));
    EXPECT_EQ(record.released, 0);
    // The closing road is refused as well, and asks again.
    dialogs().answer(Dialogs::Yes);
    EXPECT_FALSE(window->mayclose());

    record.failingSave = false;
    dialogs().answer(Dialogs::Yes);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(record.stored, QStringLiteral("Acme Sports"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isNull());
}

TEST_F(RecordFrameTest, NothingChangedClosesWithoutAQuestion)
{
    SmallRecord record{.stored = QStringLiteral("Acme")};
    QPointer<frmSmallSupplier> window = new frmSmallSupplier(record);
    window->show();
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(dialogs().messages().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isNull());
}

TEST_F(RecordFrameTest, TheWindowKeepsTheKindsMinimumSizeUntilItGoes)
{
    SmallRecord record{.stored = QStringLiteral("Acme")};
    auto* window = new frmSmallSupplier(record);
    const double perPixel = Twips::twipsPerPixel();
    EXPECT_EQ(window->minimumSize(), QSize(cLimitWindowSize::twipsToPixels(8000, perPixel),
                                           cLimitWindowSize::twipsToPixels(5800, perPixel)));
    delete window;
    // The limit was released with the window: no complaint that it was forgotten.
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

TEST_F(RecordFrameTest, ADialogEndsAcceptedOnlyWhenItsRecordWasSaved)
{
    const struct
    {
        const char* name;
        const char* typed;
        Dialogs::Button answer;
        int result;
        const char* stored;
        int questions;
    } cases[] = {
        {"saved on closing", "Judo", Dialogs::Yes, QDialog::Accepted, "Judo", 1},
        {"dropped on closing", "Judo", Dialogs::No, QDialog::Rejected, "Karate", 1},
        {"nothing to save", "Karate", Dialogs::Yes, QDialog::Rejected, "Karate", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SmallRecord record{.stored = QStringLiteral("Karate")};
        dlgSmallArt dialog(record);
        dialogs().clear();
        dialogs().answer(c.answer);
        QTimer::singleShot(0, &dialog, [&] {
            dialog.txtname->setText(QString::fromUtf8(c.typed));
            dialog.close();
        });
        EXPECT_EQ(dialog.exec(), c.result);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(record.stored, QString::fromUtf8(c.stored));
        ASSERT_EQ(dialogs().messages().size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(dialogs().messages().first().title, QStringLiteral("Save Changes?"));
            EXPECT_EQ(dialogs().messages().first().text, QStringLiteral("Save changes to 'Judo'?"));
        }
    }
    // The dialog's own OK, after its save, ends it Accepted without asking.
    SmallRecord record{.stored = QStringLiteral("Karate")};
    dlgSmallArt dialog(record);
    dialogs().clear();
    QTimer::singleShot(0, &dialog, [&] {
        dialog.txtname->setText(QStringLiteral("Judo"));
        dialog.closeWithoutAsking(true);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

} // namespace

#include "RecordFrameTest.moc"

// Once the school's file is known to take no more writes, the closing road asks nothing that
// cannot succeed: the one fatal message names the windows whose changes cannot be stored (a
// dialog that does not declare the interface to Qt included), and they close unsaved.
TEST_F(RecordFrameTest, OnceTheFileTakesNoWritesTheWindowsCloseUnsavedAfterOneMessage)
{
    SmallRecord supplier{.stored = QStringLiteral("Acme")};
    SmallRecord art{.stored = QStringLiteral("Judo")};
    QPointer<frmSmallSupplier> window = new frmSmallSupplier(supplier);
    QPointer<dlgSmallArt> dialog = new dlgSmallArt(art);
    window->txtname->setText(QStringLiteral("Acme Sports"));
    window->setWindowTitle(QStringLiteral("Acme Sports *"));
    dialog->txtname->setText(QStringLiteral("Judo Club"));
    dialog->setWindowTitle(QStringLiteral("Judo Club"));
    window->show();
    dialog->show();
    dialogs().answer(Dialogs::Yes); // what a question would get: a save that must not happen

    Routines::endOnUnwritableFile(QStringLiteral("FATAL DB Error"),
                                  QStringLiteral("The database is damaged."));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_EQ(dialogs().messages().size(), 1);
    const Dialogs::Message shown = dialogs().messages().at(0);
    EXPECT_EQ(shown.title, QStringLiteral("FATAL DB Error"));
    EXPECT_EQ(shown.icon, Dialogs::Icon::Critical);
    EXPECT_TRUE(shown.text.startsWith(QStringLiteral("The database is damaged.\n\n")));
    EXPECT_TRUE(shown.text.contains(QStringLiteral("\"Acme Sports\""))) << shown.text.toStdString();
    EXPECT_TRUE(shown.text.contains(QStringLiteral("\"Judo Club\""))) << shown.text.toStdString();
    EXPECT_TRUE(shown.text.endsWith(QStringLiteral(
        "cannot be stored in this file: those windows are closed without saving them.")))
        << shown.text.toStdString();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(supplier.stored, QStringLiteral("Acme"));
    EXPECT_EQ(art.stored, QStringLiteral("Judo"));
    EXPECT_GE(supplier.dropped, 1); // asked by the road, then by its own close
    EXPECT_EQ(StartupFailure::exitStatus(), 1);
    StartupFailure::reset();
}

namespace {
// The program's connection on a file of the test's home, which is then deleted under it, as
// staff delete or replace the school's file while Talvora runs.
void loseTheSchoolsFile(const QString& path)
{
    DBCalls::gConn().open(path);
    DBCalls::gConn().execNative(QStringLiteral("CREATE TABLE t (x)"));
    for (const char* ending : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(ending));
}
} // namespace

// A file gone from under the program is found by the closing road itself: from then on a record
// window's close box, and File > Exit, ask nothing that cannot succeed. The close box says once
// that the window's changes cannot be stored; Exit's one message names the windows that close
// without their changes, in place of the exit question, and the program ends with success.
TEST_F(RecordFrameTest, OnceTheFileIsGoneEveryClosingSaysOnceWhatCannotBeStoredAndAsksNothing)
{
    SmallRecord first{.stored = QStringLiteral("Acme")};
    SmallRecord second{.stored = QStringLiteral("Budo Supplies")};
    QPointer<frmSmallSupplier> closedByItsBox = new frmSmallSupplier(first);
    QPointer<frmSmallSupplier> closedByExit = new frmSmallSupplier(second);
    closedByItsBox->txtname->setText(QStringLiteral("Acme Sports"));
    closedByItsBox->setWindowTitle(QStringLiteral("Acme Sports*"));
    closedByExit->txtname->setText(QStringLiteral("Budo Shop"));
    closedByExit->setWindowTitle(QStringLiteral("Budo Shop*"));
    loseTheSchoolsFile(homeFile(QStringLiteral("gone.kvd")));
    dialogs().answer(Dialogs::Yes); // what a question would get: a save that must not happen

    EXPECT_TRUE(closedByItsBox->close());
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages()[0].title, QStringLiteral("Changes Not Saved"));
    EXPECT_TRUE(dialogs().messages()[0].text.contains(QStringLiteral("\"Acme Sports\"")))
        << dialogs().messages()[0].text.toStdString();

    dialogs().clear();
    Routines::closeallLater(false, true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(dialogs().messages().size(), 1);
    const Dialogs::Message said = dialogs().messages()[0];
    EXPECT_EQ(said.title, QStringLiteral("Changes Not Saved"));
    EXPECT_TRUE(said.text.contains(QStringLiteral("\"Budo Shop\""))) << said.text.toStdString();
    EXPECT_FALSE(said.text.contains(QStringLiteral("Acme"))) << said.text.toStdString();
    EXPECT_TRUE(closedByItsBox.isNull());
    EXPECT_TRUE(closedByExit.isNull());
    EXPECT_EQ(first.stored, QStringLiteral("Acme"));
    EXPECT_EQ(second.stored, QStringLiteral("Budo Supplies"));
    EXPECT_EQ(StartupFailure::exitStatus(), 0);
}

// SIGTERM at logout: nobody answers. The box open over a record window is given the answer that
// changes nothing, and only once it has returned does the closing delete the window it belongs
// to; the changes go unasked and nothing is written.
TEST_F(RecordFrameTest, EndingUnattendedAnswersTheOpenBoxThenClosesEverythingUnasked)
{
    SmallRecord supplier{.stored = QStringLiteral("Acme")};
    QPointer<frmSmallSupplier> window = new frmSmallSupplier(supplier);
    window->txtname->setText(QStringLiteral("Acme Sports"));
    window->show();
    QMessageBox::StandardButton answered = QMessageBox::NoButton;
    bool windowLivedThroughTheBox = false;
    QTimer::singleShot(0, window, [&] {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Delete Supplier"),
                        QStringLiteral("Delete Acme?"), QMessageBox::Yes | QMessageBox::No, window);
        QTimer::singleShot(0, [] { Routines::endWithoutQuestions(); });
        answered = QMessageBox::StandardButton(box.exec());
        windowLivedThroughTheBox = !window.isNull();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 10000));
    EXPECT_EQ(answered, QMessageBox::No);
    EXPECT_TRUE(windowLivedThroughTheBox);
    EXPECT_EQ(supplier.stored, QStringLiteral("Acme"));
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

// The desktop session's end quits the program from outside its closing road: the windows still
// close as at File > Exit, asking nothing, and the school's file is closed; unsaved changes go
// unsaved.
TEST_F(RecordFrameTest, ALoopEndedFromOutsideStillClosesEverythingUnasked)
{
    SmallRecord supplier{.stored = QStringLiteral("Acme")};
    QPointer<frmSmallSupplier> window = new frmSmallSupplier(supplier);
    window->txtname->setText(QStringLiteral("Acme Sports"));
    window->show();
    DBCalls::gConn().open(homeFile(QStringLiteral("quit.kvd")));
    // As the session manager ends a program.
    QTimer::singleShot(0, qApp, [] {
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);
    });

    EXPECT_EQ(Routines::exec(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(supplier.stored, QStringLiteral("Acme"));
    EXPECT_TRUE(dialogs().messages().isEmpty());
    EXPECT_FALSE(DBCalls::gConn().isOpen());
}
