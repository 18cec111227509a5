// The report definition window's controls as staff use them: the Rows combo, the template file
// box with its pick and edit buttons, the e-mail field beside an e-mail template, and the
// extract list's context menu.
#include "core/RecordingDialogs.h"
#include "reports/ReportTemplates.h"
#include "reports/ui/dlgCreateReportTemplate.h"
#include "tests/reports/ReportWindowFixture.h"
#include "tests/support/UrlCatcher.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

class ReportWindowControlsTest : public ReportWindowFixture
{
protected:
    static QString templateFile(const QString& relative)
    {
        const QString path = ReportTemplates::reportsFolder() + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\\rtf1}");
        return path;
    }

    // Reads the table instead of the window, so a test sees what was really stored and not what
    // the box shows.
    static QString storedFile(const QString& key)
    {
        return DBCalls::gConn()
            .scalarNative(QStringLiteral("select file from reports where k=?"), {key})
            .toString();
    }

    // Opens the extract list's context menu as a right click does and chooses the item of that
    // caption (none when empty). Returns the items as shown, a disabled one marked "(off)".
    static QStringList chooseFromExtractMenu(frmReport& window, const QString& caption)
    {
        QStringList shown;
        // Queued before the event is sent, because the menu runs its own event loop and sendEvent
        // returns only once it has closed. The lambda runs inside that loop, so the locals it
        // refers to are still alive.
        QTimer::singleShot(0, [&] {
            if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : popup->actions()) {
                    shown << action->text() + (action->isEnabled() ? "" : " (off)");
                    // The caption is compared without the "(off)" mark, so a test can also ask for
                    // a disabled item and check that choosing it does nothing.
                    if (action->text() == caption)
                        popup->setActiveAction(action);
                }
                if (!caption.isEmpty())
                    QTest::keyClick(popup, Qt::Key_Return);
            }
            // Closing one popup can uncover another, so this repeats until none is left.
            while (QWidget* open = QApplication::activePopupWidget())
                open->close(); // never leave the test waiting
        });
        const QPoint at(4, 4);
        // The event carries the point twice, in viewport coordinates and in screen coordinates. It
        // goes to the viewport because that is the widget a scrolling list receives its mouse
        // input on.
        QContextMenuEvent click(QContextMenuEvent::Mouse, at,
                                window.tlsttables->viewport()->mapToGlobal(at), Qt::NoModifier);
        QCoreApplication::sendEvent(window.tlsttables->viewport(), &click);
        return shown;
    }
};

TEST_F(ReportWindowControlsTest, ChoosingMoreRowsRerunsThePreviewAndCountsAsAChange)
{
    for (int i = 0; i < 30; ++i)
        member(QStringLiteral("Pupil %1").arg(i), QStringLiteral("Rows"));
    const qint64 active = countOf("select count(*) from members where active<>0");
    // The count has to lie between the two row limits used below: above 20 so that the first
    // preview is cut off, and below 50 so that the second shows every active member.
    ASSERT_GT(active, 20);
    ASSERT_LT(active, 50);
    QPointer<frmReport> window = openedReport(savedReport("Roll", {"Members"}, false));
    ASSERT_TRUE(window);
    window->tabs->setCurrentIndex(1);
    EXPECT_EQ(window->tlstresults->rowCount(), 20);
    EXPECT_EQ(window->windowTitle(), "Roll") << "looking at the results is no change";

    // Down moves the closed combo on by one entry, from 20 to 50, as a user's key press would.
    // With 35 active members, for example, the table would go from 20 rows to 35, not to 50.
    QTest::keyClick(window->cmbrows, Qt::Key_Down);
    EXPECT_EQ(window->cmbrows->currentText(), "50");
    EXPECT_EQ(window->tlstresults->rowCount(), active);
    EXPECT_EQ(window->windowTitle(), "*Roll");
    EXPECT_TRUE(window->btnOK->isEnabled());
}

TEST_F(ReportWindowControlsTest, AnEmailTemplateTurnsTheEmailFieldOffUntilTheWindowCloses)
{
    struct Case
    {
        const char* typed;
        bool off;
    };
    // Spaces around the name are ignored, and "eml" without its dot is not taken as an ending.
    const Case cases[] = {
        {"notice.eml", true},   {"  letters/notice.eml  ", true},
        {"NOTICE.EML", false}, // the run treats this ending as unknown, not as e-mail
        {"welcome.rtf", false}, {"eml", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QPointer<frmReport> window = openedReport({});
        ASSERT_TRUE(window);
        ASSERT_TRUE(window->cmbemail->isEnabled());
        // Typed key by key, because setText would not emit textEdited as real typing does.
        QTest::keyClicks(window->txtfile, QString::fromLatin1(c.typed));
        EXPECT_EQ(window->cmbemail->isEnabled(), !c.off);
        window->txtfile->clear();
        QTest::keyClicks(window->txtfile, QStringLiteral("welcome.rtf"));
        EXPECT_EQ(window->cmbemail->isEnabled(), !c.off) << "nothing turns it on again";
        // Cancel closes the window without asking about the typed text, and gone() then delivers
        // the deletion before the next case opens its own window.
        window->btnCancel->click();
        ASSERT_TRUE(gone(window));
    }
}

TEST_F(ReportWindowControlsTest, PickedTemplateIsEnteredRelativeToTheReportsFolder)
{
    const QString r = ReportTemplates::reportsFolder();
    const QString elsewhere = QDir::tempPath() + "/talvora-elsewhere.rtf";
    struct Case
    {
        const char* what;
        QString chosen; // "" cancels the dialog
        // The box's text after the dialog: relative for a file in the reports folder, but the full
        // path for one outside it, since the pick itself refuses nothing.
        QString shown;
        // Whether OK then stores the name. The outside file is turned down only at this point.
        bool saved;
    };
    const Case cases[] = {
        {"in the reports folder", r + "welcome.rtf", "welcome.rtf", true},
        {"in a subfolder", r + "letters/welcome.rtf", "letters/welcome.rtf", true},
        {"outside it", elsewhere, elsewhere, false},
        {"cancelled", {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialogs::RecordingDialogs dialogs;
        const QString key = savedReport("Letter", {"Members"}, false);
        QPointer<frmReport> window = openedReport(key);
        ASSERT_TRUE(window);
        // The answer is set before the click, since the file dialog is asked for and answered
        // within it.
        dialogs.answerFile(c.chosen);
        window->cmdfile->click();
        ASSERT_EQ(dialogs.asked().size(), 1);
        EXPECT_EQ(dialogs.asked().first().message.title, "Select a report file");
        EXPECT_EQ(window->txtfile->text(), c.shown);
        EXPECT_EQ(window->isChanged(), !c.chosen.isEmpty());

        window->txtname->setText("Letter 2"); // something to save even when the pick was not
        // setText emits textChanged but not textEdited, so the signal of a user's edit is sent by
        // hand.
        emit window->txtname->textEdited("Letter 2");
        window->btnOK->click();
        EXPECT_EQ(dialogs.wasAsked("Report Format File Error"), c.chosen == elsewhere);
        EXPECT_EQ(gone(window), c.chosen != elsewhere);
        // When the pick was cancelled or refused, the column still holds the empty name that
        // savedReport wrote.
        EXPECT_EQ(storedFile(key), c.saved ? c.shown : QString());
        // The pointer is null once the window has been deleted, so only the refused case still has
        // a window to cancel.
        if (window)
            window->btnCancel->click();
        DBCalls::gConn().execute("delete from reports where k=?", {key});
    }
}

TEST_F(ReportWindowControlsTest, EditButtonOpensTheTemplateOrOffersToMakeOne)
{
    UrlCatcher catcher({"file"});
    const QString welcome = templateFile("letters/welcome.rtf");
    QPointer<frmReport> window = openedReport({});
    ASSERT_TRUE(window);

    QTest::keyClicks(window->txtfile, QStringLiteral("letters/welcome.rtf"));
    window->cmdedit->click();
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened.first(), QUrl::fromLocalFile(QFileInfo(welcome).absoluteFilePath()));

    // Spaces alone count as no template, so the edit button offers to create one instead of
    // looking for a file.
    window->txtfile->setText("   ");
    QWidget* offeredOver = nullptr;
    QString offered;
    // The offer is a modal dialog that holds up the click below until it is closed. The timer
    // therefore has to be queued first, and it notes the dialog's parent and button text before
    // cancelling it.
    QTimer::singleShot(0, [&] {
        if (auto* create =
                qobject_cast<dlgCreateReportTemplate*>(QApplication::activeModalWidget())) {
            offeredOver = create->parentWidget();
            offered = create->cmdWord()->text();
            create->CancelButton()->click();
        }
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close(); // never leave the test waiting
    });
    window->cmdedit->click();
    EXPECT_EQ(offeredOver, window.data());
    EXPECT_EQ(offered, "New Word mail merge Template");
    EXPECT_EQ(catcher.opened.size(), 1) << "a blank box opens nothing";
}

TEST_F(ReportWindowControlsTest, ExtractListContextMenuAddsAndDeletesExtracts)
{
    QPointer<frmReport> window = openedReport(savedReport("Lists", {"Members", "Old"}, false));
    ASSERT_TRUE(window);
    QTreeWidget* list = window->tlsttables;

    // With nothing selected there is nothing to delete, so the item is shown disabled and asking
    // for it leaves both extracts in place.
    list->clearSelection();
    EXPECT_EQ(chooseFromExtractMenu(*window, "Delete Data Extract"),
              (QStringList{"New Data Extract", "Delete Data Extract (off)"}));
    EXPECT_EQ(listed(*window), (QStringList{"Members", "Old"}));
    EXPECT_EQ(window->windowTitle(), "Lists");

    chooseFromExtractMenu(*window, "New Data Extract");
    EXPECT_EQ(listed(*window), (QStringList{"Members", "Old", "New Extract"}));
    EXPECT_EQ(window->windowTitle(), "Lists") << "an extract not built yet is nothing to save";

    // Row 1 is "Old". Removing it changes what is stored, so the title gets its star, unlike the
    // unbuilt extract added above.
    list->setCurrentItem(list->topLevelItem(1));
    EXPECT_EQ(chooseFromExtractMenu(*window, "Delete Data Extract"),
              (QStringList{"New Data Extract", "Delete Data Extract"}));
    EXPECT_EQ(listed(*window), (QStringList{"Members", "New Extract"}));
    EXPECT_EQ(window->windowTitle(), "*Lists");

    chooseFromExtractMenu(*window, {});
    EXPECT_EQ(listed(*window), (QStringList{"Members", "New Extract"})) << "dismissed: no change";
}
