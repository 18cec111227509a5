#include "core/DBCalls.h"
#include "core/RecordingDialogs.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/ui/cLimitWindowSize.h"
#include "platform/base/Twips.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/querypanel/ui/QueryPanel.h"
#include "reports/QueryModelInstall.h"
#include "reports/ReportTemplates.h"
#include "reports/cReportTables.h"
#include "reports/ui/frmReport.h"
#include "tests/support/ContractSchoolTest.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

int reportWindowFieldId(const QueryPanel::QueryModel& model, const QString& displayName)
{
    for (const QueryPanel::QueryField& field : model.fields) {
        if (field.displayName == displayName)
            return field.id;
    }
    return 0;
}

// What a report's extracts are in the database, name by name.
QStringList savedExtracts(const QString& reportKey)
{
    QStringList names;
    auto rows = DBCalls::gConn().openRecordset(
        QStringLiteral("select tablename from reporttables where reportk=? and deleted is null "
                       "order by id"),
        {reportKey});
    for (; !rows->eof(); rows->moveNext())
        names << rows->text(QStringLiteral("tablename"));
    return names;
}

qint64 countOf(const QString& sql, const QVariantList& params = {})
{
    return DBCalls::gConn().scalarNative(sql, params).toLongLong();
}

} // namespace

class ReportWindowTest : public ContractSchoolTest
{
protected:
    void SetUp() override
    {
        ContractSchoolTest::SetUp();
        QueryModelInstall::installIfMissing();
        WindowFactory::registerKind(ReportKind, [] { return new frmReport; });
        school();
    }
    void TearDown() override
    {
        for (QWidget* window : WindowFactory::loadedOfKind(ReportKind)) {
            if (auto* report = qobject_cast<frmReport*>(window)) {
                report->btnCancel->click();
            }
        }
        WindowFactory::unregisterKind(ReportKind);
        ContractSchoolTest::TearDown();
    }

    // Members that are active, with their name and, when asked, their e-mail address.
    static QString activeMembersQuery(bool withEmail)
    {
        QueryPanel::QueryPanelWidget panel;
        panel.LoadStructureFromFile(QueryModelInstall::modelPath());
        QueryPanel::Query& query = panel.query();
        query.addCondition(reportWindowFieldId(panel.model(), "Member Active"), "isTrue");
        query.addResultField(reportWindowFieldId(panel.model(), "Member"));
        if (withEmail)
            query.addResultField(reportWindowFieldId(panel.model(), "Member Email"));
        panel.BuildQuery();
        return panel.SaveQueryToString() + QChar(0) + panel.SQL();
    }

    // A saved report with the given extracts (each the active members query).
    static QString savedReport(const QString& name, const QStringList& extracts, bool imported,
                               const QString& email = {})
    {
        const QString key = DBCalls::insertkeyed(
            QStringLiteral("insert into reports (db, name, file, prompt, imported, email) values "
                           "(?,?,'',0,?,?)"),
            {DBCalls::gDB(), name, imported ? 1 : 0, email.isEmpty() ? QVariant() : email},
            QStringLiteral("reports"), true);
        cReportTables tables;
        tables.setReportk(key);
        const QStringList parts = activeMembersQuery(!email.isEmpty()).split(QChar(0));
        for (const QString& extract : extracts) {
            int index = -1;
            tables.queryUpdate(index, "-", extract, parts[1], parts[0]);
        }
        tables.commit(true);
        return key;
    }

    frmReport* openedReport(const QString& key, bool copy = false)
    {
        Routines::openreport(key, copy, {});
        for (QWidget* window : WindowFactory::loadedOfKind(ReportKind)) {
            auto* report = qobject_cast<frmReport*>(window);
            if (report && report->isVisible() && report->windowTitle().size() > 0)
                last = report;
        }
        return last;
    }

    // Builds the selected extract on the panel as staff do: a condition picked, a result field.
    static void buildActiveMembers(frmReport& window)
    {
        QueryPanel::QueryPanelWidget& qp = *window.qpanel;
        qp.query().addResultField(reportWindowFieldId(qp.model(), "Member"));
        const int row = qp.addConditionRow();
        qp.setRowField(row, reportWindowFieldId(qp.model(), "Member Active"));
        qp.setRowOperator(row, "isTrue");
        qp.setRowChecked(row, true);
    }

    static QStringList listed(const frmReport& window)
    {
        QStringList captions;
        for (int i = 0; i < window.tlsttables->topLevelItemCount(); ++i)
            captions << window.tlsttables->topLevelItem(i)->text(0);
        return captions;
    }

    // A closed window is deleted once its deletion is delivered.
    static bool gone(const QPointer<frmReport>& window)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    }

    QPointer<frmReport> last;
};

TEST_F(ReportWindowTest, NewReportIsBuiltPreviewedAndSavedOnce)
{
    Dialogs::RecordingDialogs dialogs;
    QPointer<frmReport> window = openedReport({});
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "New Report");
    EXPECT_EQ(listed(*window), QStringList{"New Extract"});
    EXPECT_EQ(window->tlsttables->currentItem()->text(0), "New Extract");
    EXPECT_FALSE(window->btnOK->isEnabled());
    const double perPixel = Twips::twipsPerPixel();
    EXPECT_EQ(window->minimumSize(), QSize(cLimitWindowSize::twipsToPixels(9500, perPixel),
                                           cLimitWindowSize::twipsToPixels(4300, perPixel)));

    window->txtname->setText("Welcome letter");
    emit window->txtname->textEdited("Welcome letter");
    EXPECT_EQ(window->windowTitle(), "*Welcome letter");
    EXPECT_FALSE(window->btnOK->isEnabled()) << "no SQL yet";

    buildActiveMembers(*window);
    ASSERT_TRUE(window->btnOK->isEnabled()) << window->lblresults->text().toStdString();
    EXPECT_TRUE(window->txtsql->toPlainText().startsWith("SELECT", Qt::CaseInsensitive));
    const qint64 active = countOf("select count(*) from members where active<>0");
    ASSERT_GT(active, 0);
    EXPECT_EQ(window->tlstresults->rowCount(), std::min<qint64>(active, 20));

    window->btnOK->click();
    EXPECT_TRUE(gone(window)) << "closed after the save";
    EXPECT_TRUE(dialogs.messages().isEmpty());
    const QString key = DBCalls::gConn()
                            .scalarNative("select k from reports where name='Welcome letter'")
                            .toString();
    ASSERT_FALSE(key.isEmpty());
    EXPECT_EQ(savedExtracts(key), QStringList{"New Extract"});

    // Reopened, it shows the same.
    QPointer<frmReport> again = openedReport(key);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->windowTitle(), "Welcome letter");
    EXPECT_EQ(again->reuseKey(), key);
    EXPECT_TRUE(again->txtsql->toPlainText().startsWith("SELECT", Qt::CaseInsensitive));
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
    const Case cases[] = {
        {"duplicate", false, true, "*Letters copy"},
        {"imported, answered No", true, false, "Copy of Letters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialogs::RecordingDialogs dialogs;
        dialogs.answer(Dialogs::No);
        const QString source = savedReport("Letters", {"Members", "Guardians"}, c.imported);
        const qint64 extractsBefore = countOf("select count(*) from reporttables");
        QPointer<frmReport> window = openedReport(source, c.copy);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->windowTitle(), c.title);
        EXPECT_EQ(listed(*window), (QStringList{"Members", "Guardians"}));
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
        EXPECT_EQ(countOf("select imported from reports where k=?", {source}), c.imported ? 1 : 0);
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

    DBCalls::gConn().execScript(
        "create temp trigger reportwindow_fail before insert on reporttables "
        "begin select raise(abort, 'the disk is full'); end;");
    window->btnOK->click();
    DBCalls::gConn().execScript("drop trigger reportwindow_fail;");

    ASSERT_FALSE(gone(window)) << "the window stays open";
    EXPECT_TRUE(dialogs.wasAsked("Query Build Error ("));
    EXPECT_TRUE(dialogs.wasAsked("the disk is full"));
    EXPECT_EQ(countOf("select count(*) from reports where name='Fees due'"), 0);
    EXPECT_TRUE(window->reuseKey().isEmpty());
    EXPECT_EQ(window->windowTitle(), "*Fees due");

    window->btnOK->click();
    ASSERT_TRUE(gone(window));
    EXPECT_EQ(countOf("select count(*) from reports where name='Fees due'"), 1);
    const QString key =
        DBCalls::gConn().scalarNative("select k from reports where name='Fees due'").toString();
    EXPECT_EQ(savedExtracts(key), QStringList{"New Extract"});
}

TEST_F(ReportWindowTest, StoredEmailFieldIsSelectedWhenTheFirstExtractOutputsIt)
{
    const QString withEmail = savedReport("Mailing", {"Members"}, false, "Members.[email]");
    QPointer<frmReport> window = openedReport(withEmail);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->cmbemail->currentText(), "Member Email");
    EXPECT_EQ(window->windowTitle(), "Mailing");

    const QString without = savedReport("Plain", {"Members"}, false);
    QPointer<frmReport> plain = openedReport(without);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->cmbemail->count(), 0);
}

TEST_F(ReportWindowTest, ExtractCommandsAndTheSaveQuestion)
{
    Dialogs::RecordingDialogs dialogs;
    const QString key = savedReport("Lists", {"Members", "Old"}, false);
    QPointer<frmReport> window = openedReport(key);
    ASSERT_TRUE(window);
    window->tlsttables->setCurrentItem(window->tlsttables->topLevelItem(1));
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
    dialogs.answer(Dialogs::Yes);
    window->close();
    EXPECT_TRUE(gone(window));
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
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window->txtfile, &enter);
        EXPECT_EQ(enter.isAccepted(), !c.shown.isEmpty());
        QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window->txtfile, &drop);
        EXPECT_EQ(window->txtfile->text(), c.shown);
        EXPECT_EQ(window->isChanged(), !c.shown.isEmpty());
        window->btnCancel->click();
    }
}
