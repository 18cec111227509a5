/*
 * Drives the report definition window from opening to saving and compares what it shows with what
 * the database holds afterwards. Most tests open a window through the fixture, edit its controls,
 * press OK or close it, and then read the reports and reporttables rows. RecordingDialogs answers
 * the questions and keeps the messages, so an answer has to be set before the step that asks. A
 * closed window is deleted later, through the event queue, so gone() is called before a test
 * relies on it having disappeared.
 */
#include "core/RecordingDialogs.h"
#include "lists/ui/cLimitWindowSize.h"
#include "platform/base/Twips.h"
#include "platform/db/DateSerial.h"
#include "platform/db/JetFormat.h"
#include "reports/ReportTemplates.h"
#include "tests/reports/ReportWindowFixture.h"
#include "tests/support/FailingStatements.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ReportWindowTest : public ReportWindowFixture
{
};

TEST_F(ReportWindowTest, NewReportIsBuiltPreviewedAndSavedOnce)
{
    Dialogs::RecordingDialogs dialogs;
    QPointer<frmReport> window = openedReport({});
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "New Report");
    EXPECT_EQ(listed(*window), QStringList{"New Extract"});
    EXPECT_EQ(window->tlsttables->currentItem()->text(0), "New Extract");
    // OK needs both a name and the SQL of an extract. The tooltip says what is missing, and it
    // still names the SQL after the name has been entered below.
    EXPECT_FALSE(window->btnOK->isEnabled());
    EXPECT_TRUE(window->btnOK->toolTip().contains("SQL of the chosen Data Extract"))
        << window->btnOK->toolTip().toStdString();
    // The limits are given in twips and depend on the display's scale. At 15 twips to a pixel,
    // 9500 by 4300 twips come to about 633 by 287 pixels.
    const double perPixel = Twips::twipsPerPixel();
    EXPECT_EQ(window->minimumSize(), QSize(cLimitWindowSize::twipsToPixels(9500, perPixel),
                                           cLimitWindowSize::twipsToPixels(4300, perPixel)));

    window->txtname->setText("Welcome letter");
    // setText alone emits no textEdited, so the signal is sent by hand to make the window treat
    // the name as typed.
    emit window->txtname->textEdited("Welcome letter");
    EXPECT_EQ(window->windowTitle(), "*Welcome letter");
    EXPECT_FALSE(window->btnOK->isEnabled()) << "no SQL yet";
    EXPECT_TRUE(window->btnOK->toolTip().contains("SQL of the chosen Data Extract"))
        << window->btnOK->toolTip().toStdString();

    // The panel's changes reach the window during this call: the SQL is filled in and the preview
    // has run when it returns. If OK is still off, the results label is printed to show why.
    buildActiveMembers(*window);
    ASSERT_TRUE(window->btnOK->isEnabled()) << window->lblresults->text().toStdString();
    // With the SQL in place the name is the only condition left, so OK follows it alone. The empty
    // name comes first and the real one last, because the save below needs it.
    for (const QString& name : {QString(), QStringLiteral("Welcome letter")}) {
        window->txtname->setText(name);
        emit window->txtname->textEdited(name);
        EXPECT_EQ(window->btnOK->isEnabled(), !name.isEmpty());
        EXPECT_EQ(window->btnOK->toolTip().contains("Enter the Report Name."), name.isEmpty())
            << window->btnOK->toolTip().toStdString();
    }
    EXPECT_TRUE(window->txtsql->toPlainText().startsWith("SELECT", Qt::CaseInsensitive));
    const qint64 active = countOf("select count(*) from members where active<>0");
    ASSERT_GT(active, 0);
    // The preview stops at 20 rows: 7 active members would give 7 rows, 35 would give 20.
    EXPECT_EQ(window->tlstresults->rowCount(), std::min<qint64>(active, 20));

    window->btnOK->click();
    EXPECT_TRUE(gone(window)) << "closed after the save";
    EXPECT_TRUE(dialogs.messages().isEmpty());
    // The key is given out during the save, so the new report has to be looked up by its name.
    const QString key = DBCalls::gConn()
                            .scalarNative("select k from reports where name='Welcome letter'")
                            .toString();
    ASSERT_FALSE(key.isEmpty());
    EXPECT_EQ(savedExtracts(key), QStringList{"New Extract"});

    // Reopened, it shows the same.
    QPointer<frmReport> again = openedReport(key);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->windowTitle(), "Welcome letter");
    // A stored report's window carries the report's key, whereas a new report or an unsaved copy
    // has an empty one.
    EXPECT_EQ(again->reuseKey(), key);
    EXPECT_TRUE(again->txtsql->toPlainText().startsWith("SELECT", Qt::CaseInsensitive));
}

TEST_F(ReportWindowTest, TheResultsTabShowsDatesAndAmountsAsTheWindowDoes)
{
    // Comes before the price update, so that any contract it adds gets the price as well.
    school();
    // There is no where clause, so every contract costs the same and the expected amount does not
    // depend on which rows the preview shows.
    db().execNative("UPDATE Contract SET price = 1234.5");
    Dialogs::RecordingDialogs dialogs;
    QPointer<frmReport> window = openedReport({});
    ASSERT_TRUE(window);
    QueryPanel::QueryPanelWidget& qp = *window->qpanel;
    qp.query().addResultField(fieldId(qp.model(), "Contract Total Price"));
    qp.query().addResultField(fieldId(qp.model(), "Contract Start Date"));
    // Asking for a start date that is not null keeps contracts without one out of the results.
    const int row = qp.addConditionRow();
    qp.setRowField(row, fieldId(qp.model(), "Contract Start Date"));
    qp.setRowOperator(row, "IsNotNull");
    qp.setRowChecked(row, true);
    ASSERT_TRUE(window->tlstresults->isVisible() || window->tlstresults->rowCount() > 0)
        << window->lblresults->text().toStdString();
    QStringList prices, starts;
    // The result fields start at column 1, in the order they were added: the price in column 1 and
    // the start date in column 2.
    for (int r = 0; r < window->tlstresults->rowCount(); ++r) {
        prices << window->tlstresults->item(r, 1)->text();
        starts << window->tlstresults->item(r, 2)->text();
    }
    // The expected text comes from the formatter and not from a literal, so the test holds under
    // other currency and date settings.
    const QString amount = Db::jetFormat(1234.5, QStringLiteral("Currency")).toString();
    EXPECT_TRUE(prices.contains(amount)) << prices.join(" | ").toStdString();
    const QString yearly =
        Db::jetFormat(QDate(2024, 9, 1), QStringLiteral("Short Date")).toString();
    EXPECT_TRUE(starts.contains(yearly)) << starts.join(" | ").toStdString();
    // The date's serial number must not show through in place of the formatted date.
    EXPECT_FALSE(starts.contains(QString::number(Db::toSerial(QDate(2024, 9, 1)))));
    // Each field's name shows whole above its values.
    const QHeaderView* heads = window->tlstresults->horizontalHeader();
    for (int c = 1; c < window->tlstresults->columnCount(); ++c) {
        const QString caption = window->tlstresults->horizontalHeaderItem(c)->text();
        // A heading needs its text width plus the style's margin on both sides: a caption 80
        // pixels wide with a margin of 4 needs at least 88.
        EXPECT_GE(heads->sectionSize(c),
                  heads->fontMetrics().horizontalAdvance(caption) +
                      2 * heads->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, heads))
            << caption.toStdString();
    }
    window->btnCancel->click();
}

TEST_F(ReportWindowTest, CopiesAreSavedAsNewRowsAndLeaveTheSourceAlone)
{
    struct Case
    {
        const char* what;
        bool imported;
        bool copy;
        QString title;
    };
    // Both ways lead to an unsaved copy. The duplicate is marked as changed from the start, while
    // the copy of an imported report opens without the star.
    const Case cases[] = {
        {"duplicate", false, true, "*Letters copy"},
        {"imported, answered No", true, false, "Copy of Letters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialogs::RecordingDialogs dialogs;
        // Set before the window is opened, because the question about an imported report comes up
        // during opening. No leads to a copy instead of the report itself.
        dialogs.answer(Dialogs::No);
        const QString source = savedReport("Letters", {"Members", "Guardians"}, c.imported);
        // Counted after the source is stored, so the two rows expected later can only be the
        // copy's.
        const qint64 extractsBefore = countOf("select count(*) from reporttables");
        QPointer<frmReport> window = openedReport(source, c.copy);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->windowTitle(), c.title);
        EXPECT_EQ(listed(*window), (QStringList{"Members", "Guardians"}));
        // Without a key the save inserts a new report and cannot overwrite the source.
        EXPECT_TRUE(window->reuseKey().isEmpty());

        window->txtname->setText("Letters 2");
        emit window->txtname->textEdited("Letters 2");
        window->btnOK->click();
        ASSERT_TRUE(gone(window));
        const QString copy = DBCalls::gConn()
                                 .scalarNative("select k from reports where name='Letters 2'")
                                 .toString();
        EXPECT_EQ(savedExtracts(copy), (QStringList{"Members", "Guardians"}));
        EXPECT_EQ(savedExtracts(source), (QStringList{"Members", "Guardians"}));
        EXPECT_EQ(countOf("select count(*) from reporttables"), extractsBefore + 2);
        // The source keeps its imported mark, or its lack of one, whatever happens to the copy.
        EXPECT_EQ(countOf("select imported from reports where k=?", {source}), c.imported ? 1 : 0);
        // Both cases use the same names, and the next one looks up its copy by name, so the rows
        // must not carry over.
        DBCalls::gConn().execute("delete from reports where name in ('Letters', 'Letters 2')");
    }
}

TEST_F(ReportWindowTest, FailedExtractSaveWritesNothingAndTheNextOkSavesOnce)
{
    Dialogs::RecordingDialogs dialogs;
    QPointer<frmReport> window = openedReport({});
    ASSERT_TRUE(window);
    buildActiveMembers(*window);
    window->txtname->setText("Fees due");
    emit window->txtname->textEdited("Fees due");

    // The trigger aborts inserts into the extracts table only, so the failure strikes in the
    // middle of the save. Being temporary, it exists on this connection alone.
    DBCalls::gConn().execScript(
        "create temp trigger reportwindow_fail before insert on reporttables "
        "begin select raise(abort, 'the disk is full'); end;");
    window->btnOK->click();
    // Removed before the checks, so that the second OK meets a working table.
    DBCalls::gConn().execScript("drop trigger reportwindow_fail;");

    ASSERT_FALSE(gone(window)) << "the window stays open";
    EXPECT_TRUE(dialogs.wasAsked("Query Build Error ("));
    EXPECT_TRUE(dialogs.wasAsked("the disk is full"));
    EXPECT_EQ(countOf("select count(*) from reports where name='Fees due'"), 0);
    // The window must not keep a key from the failed attempt. With one, the next OK would try to
    // update a report that is not there.
    EXPECT_TRUE(window->reuseKey().isEmpty());
    EXPECT_EQ(window->windowTitle(), "*Fees due");

    window->btnOK->click();
    ASSERT_TRUE(gone(window));
    // Exactly one row shows that the second attempt stored the report and the first left nothing
    // behind.
    EXPECT_EQ(countOf("select count(*) from reports where name='Fees due'"), 1);
    const QString key =
        DBCalls::gConn().scalarNative("select k from reports where name='Fees due'").toString();
    EXPECT_EQ(savedExtracts(key), QStringList{"New Extract"});
}

TEST_F(ReportWindowTest, StoredEmailFieldIsSelectedWhenTheFirstExtractOutputsIt)
{
    // The report stores the column expression, but the combo offers display names. The window has
    // to find the output field behind "Members.[email]" to select "Member Email". Passing an
    // address also makes savedReport add that field to the extract.
    const QString withEmail = savedReport("Mailing", {"Members"}, false, "Members.[email]");
    QPointer<frmReport> window = openedReport(withEmail);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->cmbemail->currentText(), "Member Email");
    // Selecting the stored field while loading is not an edit, so the title has no star.
    EXPECT_EQ(window->windowTitle(), "Mailing");

    const QString without = savedReport("Plain", {"Members"}, false);
    QPointer<frmReport> plain = openedReport(without);
    ASSERT_TRUE(plain);
    // This extract outputs no e-mail field, so the combo has nothing to offer.
    EXPECT_EQ(plain->cmbemail->count(), 0);
}

TEST_F(ReportWindowTest, ExtractCommandsAndTheSaveQuestion)
{
    Dialogs::RecordingDialogs dialogs;
    const QString key = savedReport("Lists", {"Members", "Old"}, false);
    QPointer<frmReport> window = openedReport(key);
    ASSERT_TRUE(window);
    window->tlsttables->setCurrentItem(window->tlsttables->topLevelItem(1));
    // Command 2 deletes the current extract, here "Old", and command 1 adds a new one at the end
    // of the list.
    window->extractCommand(2);
    window->extractCommand(1);
    window->tlsttables->topLevelItem(0)->setText(0, "Pupils"); // as edited in place
    EXPECT_EQ(listed(*window), (QStringList{"Pupils", "New Extract"}));
    EXPECT_TRUE(window->windowTitle().startsWith("*"));

    // Cancel keeps it open with its edits; Yes saves: the deleted extract goes, the new one
    // was never built and is not written.
    dialogs.answer(Dialogs::Cancel);
    window->close();
    ASSERT_FALSE(gone(window));
    EXPECT_TRUE(dialogs.wasAsked("Save changes to Lists ?"));
    // Replaces the earlier Cancel, so the same close now saves and goes through.
    dialogs.answer(Dialogs::Yes);
    window->close();
    EXPECT_TRUE(gone(window));
    // One row is left: "Members" under its new name, without "Old" and without the extract that
    // was never built.
    EXPECT_EQ(savedExtracts(key), QStringList{"Pupils"});
}

TEST_F(ReportWindowTest, OnlyOneTemplateDroppedOnTheFileBoxIsTaken)
{
    const QString r = ReportTemplates::reportsFolder();
    struct Case
    {
        const char* what;
        QList<QUrl> urls;
        QString shown; // empty: refused
    };
    const Case cases[] = {
        {"two files", {QUrl::fromLocalFile(r + "a.rtf"), QUrl::fromLocalFile(r + "b.rtf")}, {}},
        {"upper-case ending", {QUrl::fromLocalFile(r + "A.RPT")}, {}},
        {"one letter", {QUrl::fromLocalFile(r + "letters/welcome.rtf")}, "letters/welcome.rtf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QPointer<frmReport> window = openedReport({});
        ASSERT_TRUE(window);
        QMimeData data;
        data.setUrls(c.urls);
        // The events are sent straight to the box, so no real drag is needed. They only point to
        // the mime data, which therefore has to outlive both of them.
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window->txtfile, &enter);
        EXPECT_EQ(enter.isAccepted(), !c.shown.isEmpty());
        // Sent even when the enter event was refused, to show that the box stays empty and the
        // report unchanged in that case too.
        QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window->txtfile, &drop);
        EXPECT_EQ(window->txtfile->text(), c.shown);
        EXPECT_EQ(window->isChanged(), !c.shown.isEmpty());
        window->btnCancel->click();
    }
}

TEST_F(ReportWindowTest, ASavedQueryThePanelRefusesOpensSayingWhyOverTheFreshPanel)
{
    // Groups nested one level deeper than the panel reads.
    QueryPanel::QueryPanelWidget built;
    built.LoadStructureFromFile(QueryModelInstall::modelPath());
    QueryPanel::Query& query = built.query();
    query.addResultField(fieldId(built.model(), "Member"));
    int parent = 0;
    // The loop includes the limit itself, so it makes one group more than allowed: with a limit of
    // 50 it runs 51 times, each group placed inside the one before.
    for (int i = 0; i <= QueryPanel::MaxConditionNesting; ++i)
        parent = query.addGroup(QueryPanel::GroupLink::All, parent);
    // The condition goes into the innermost group, so it lies at the full depth.
    query.addCondition(fieldId(built.model(), "Member Active"), "isTrue", {}, {}, parent);
    query.BuildQuery();
    const QString key = savedReport("Deep", {}, false);
    cReportTables tables;
    tables.setReportk(key);
    int index = -1;
    // The extract is stored directly, because savedReport would only write the plain active
    // members query. An index of -1 adds a new entry, as in the fixture.
    tables.queryUpdate(index, "-", "Members", query.SQL(), query.SaveQueryToString());
    tables.commit(true);

    Dialogs::RecordingDialogs dialogs;
    QPointer<frmReport> window = openedReport(key);
    ASSERT_TRUE(window);
    // The reason is given in a label inside the window, so opening the report brings up no message
    // box.
    EXPECT_TRUE(dialogs.messages().isEmpty());
    QLabel* notice = window->findChild<QLabel*>("lblquerynotice");
    ASSERT_NE(notice, nullptr);
    // isVisibleTo asks whether the label would show if the window did, so the result does not
    // depend on the window being on screen.
    EXPECT_TRUE(notice->isVisibleTo(window));
    EXPECT_TRUE(notice->text().contains("nests its conditions too deeply (more than 50 levels)"))
        << notice->text().toStdString();
    EXPECT_TRUE(window->qpanel->isEnabled()) << "a new selection can be built";
    // The stored SQL is still shown, although the panel beside it has been reset and no longer
    // matches it.
    EXPECT_EQ(window->txtsql->toPlainText(), query.SQL());

    // Nothing stored is lost: a save wants the selection built again.
    window->txtname->setText("Deeper");
    emit window->txtname->textEdited("Deeper");
    window->btnOK->click();
    EXPECT_FALSE(gone(window));
    EXPECT_EQ(window->lblresults->text(), "Please specify some criteria.");
    // The row is matched by its full SQL text, so a count of 1 shows that the refused save neither
    // changed nor doubled it.
    EXPECT_EQ(
        countOf("select count(*) from reporttables where reportk=? and sql=?", {key, query.SQL()}),
        1);

    // Another extract that the panel reads takes the notice away.
    window->extractCommand(1);
    window->tlsttables->setCurrentItem(window->tlsttables->topLevelItem(1));
    EXPECT_FALSE(notice->isVisibleTo(window));
}

// A stored report's window against changes made elsewhere meanwhile, through a second
// connection as another copy of the program would make them (the program opens one window per
// report): a change to another field is kept beside the one saved here, one to the same field
// refuses the save naming the report and the field, writes nothing and shows what is stored,
// and a report deleted elsewhere takes nothing.
// Every statement after the save's commit failed in turn: the report is stored, and a failed
// reading of it again is told as saved.
TEST_F(ReportWindowTest, AReportSavedIsToldAsSavedWhenItCannotBeReadAgain)
{
    Dialogs::RecordingDialogs dialogs;
    const QString key = savedReport("Letters", {"Members"}, false);
    QPointer<frmReport> window;
    // The helper is given the steps as callbacks: reset prepares a fresh edited window, save
    // presses OK, and stored reads back the name to show whether the commit went through. It
    // returns how many statements after the commit were made to fail.
    const int afterCommit = failEachStatementAfterTheCommit(
        DBCalls::gConn(), dialogs,
        {.reset =
             [&] {
                 if (window) {
                     // No discards the edits of a window left open by the round before, so closing
                     // it writes nothing.
                     dialogs.answer(Dialogs::No);
                     window->close();
                 }
                 // Delivers the pending deletion, so that opening the report below does not come
                 // upon the old window.
                 QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                 // An earlier round has already stored the new name. Without putting the old one
                 // back, the next round's edit would change nothing.
                 DBCalls::gConn().execNative("update reports set name = 'Letters' where k = ?",
                                             {key});
                 window = openedReport(key);
                 // Inside a lambda a failed assertion leaves only the lambda, not the whole test.
                 ASSERT_TRUE(window);
                 window->txtname->setText("Letters to parents");
                 emit window->txtname->textEdited("Letters to parents");
             },
         .save = [&] { window->btnOK->click(); },
         .stored =
             [&] {
                 return DBCalls::gConn()
                     .scalarNative("select name from reports where k = ?", {key})
                     .toString();
             },
         .toldWhenUnread = true});
    // With a count of 0 no statement would have been failed, and the checks would have shown
    // nothing.
    EXPECT_GE(afterCommit, 1) << "a statement after the commit was failed";
    if (window) {
        dialogs.answer(Dialogs::No);
        window->close();
    }
}

TEST_F(ReportWindowTest, ASaveKeepsWhatWasChangedElsewhereAndRefusesAChangeToTheSameField)
{
    struct Case
    {
        const char* what;
        const char* elsewhere;
        const char* refusal; // how the message starts; none when the save goes through
        const char* stored;  // name|prompt afterwards
        const char* shown;   // the name shown after a refusal
    };
    // The first case changes a field the window leaves alone, so both changes survive as "Letters
    // to parents|1". The second changes the field edited here, so the stored "Mail" stays. The
    // third sets the deleted mark, and the stored name remains "Letters".
    const Case cases[] = {
        {"the prompt ticked elsewhere", "update reports set prompt = 1 where k = ?", nullptr,
         "Letters to parents|1", nullptr},
        {"the name changed elsewhere", "update reports set name = 'Mail' where k = ?",
         "The report \"Letters\" was changed elsewhere since it was shown here: its Report Name ",
         "Mail|0", "Mail"},
        {"deleted elsewhere", "update reports set deleted = 46000 where k = ?",
         "The report \"Letters\" was deleted elsewhere since it was shown here", "Letters|0",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialogs::RecordingDialogs dialogs;
        const QString key = savedReport("Letters", {"Members"}, false);
        QPointer<frmReport> window = openedReport(key);
        ASSERT_TRUE(window);
        {
            // Opened after the window has read the report, so the window's values are already out
            // of date. The block closes the connection again before OK is pressed, so it cannot
            // hold up the save.
            Db::Connection second;
            second.open(DBCalls::gConn().connectionString());
            second.execNative(QLatin1String(c.elsewhere), {key});
        }
        window->txtname->setText("Letters to parents");
        emit window->txtname->textEdited("Letters to parents");
        window->btnOK->click();

        // Name and prompt are joined into one text, so a single comparison covers both the field
        // saved here and the one changed elsewhere.
        const QString stored =
            DBCalls::gConn()
                .scalarNative("select name || '|' || prompt from reports where k = ?", {key})
                .toString();
        EXPECT_EQ(stored, QLatin1String(c.stored));
        if (!c.refusal) {
            EXPECT_TRUE(dialogs.messages().isEmpty())
                << dialogs.messages().value(0).text.toStdString();
            EXPECT_TRUE(gone(window));
        } else {
            ASSERT_EQ(dialogs.messages().size(), 1);
            EXPECT_EQ(dialogs.messages().first().title, "Changed Elsewhere");
            EXPECT_EQ(dialogs.messages().first().icon, Dialogs::Icon::Warning);
            EXPECT_TRUE(dialogs.messages().first().text.startsWith(QLatin1String(c.refusal)))
                << dialogs.messages().first().text.toStdString();
            ASSERT_FALSE(gone(window)) << "the window stays open";
            // After a clash the name box shows the stored "Mail" in place of the typed name. The
            // deleted report has no such value to check.
            if (c.shown) {
                EXPECT_EQ(window->txtname->text(), QLatin1String(c.shown));
            }
            window->btnCancel->click();
        }
        // Every case saves its own "Letters", so this one's row is removed first, whether the save
        // went through or was refused.
        DBCalls::gConn().execute("delete from reports where k = ?", {key});
    }
}
