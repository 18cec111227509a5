// The report definition window's tests: a small school with the query model installed, the
// window registered for its kind, reports saved with extracts built on the panel, and the
// window opened as the program's opener opens it.
#pragma once

#include "core/DBCalls.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/querypanel/ui/QueryPanel.h"
#include "reports/QueryModelInstall.h"
#include "reports/cReportTables.h"
#include "reports/ui/frmReport.h"
#include "tests/support/ContractSchoolTest.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

class ReportWindowFixture : public ContractSchoolTest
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

    static int fieldId(const QueryPanel::QueryModel& model, const QString& displayName)
    {
        for (const QueryPanel::QueryField& field : model.fields) {
            if (field.displayName == displayName)
                return field.id;
        }
        return 0;
    }

    // What a report's extracts are in the database, name by name.
    static QStringList savedExtracts(const QString& reportKey)
    {
        QStringList names;
        auto rows = DBCalls::gConn().openRecordset(
            QStringLiteral("select tablename from reporttables where reportk=? and deleted is "
                           "null order by id"),
            {reportKey});
        for (; !rows->eof(); rows->moveNext())
            names << rows->text(QStringLiteral("tablename"));
        return names;
    }

    static qint64 countOf(const QString& sql, const QVariantList& params = {})
    {
        return DBCalls::gConn().scalarNative(sql, params).toLongLong();
    }

    // Members that are active, with their name and, when asked, their e-mail address.
    static QString activeMembersQuery(bool withEmail)
    {
        QueryPanel::QueryPanelWidget panel;
        panel.LoadStructureFromFile(QueryModelInstall::modelPath());
        QueryPanel::Query& query = panel.query();
        query.addCondition(fieldId(panel.model(), "Member Active"), "isTrue");
        query.addResultField(fieldId(panel.model(), "Member"));
        if (withEmail)
            query.addResultField(fieldId(panel.model(), "Member Email"));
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
        qp.query().addResultField(fieldId(qp.model(), "Member"));
        const int row = qp.addConditionRow();
        qp.setRowField(row, fieldId(qp.model(), "Member Active"));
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
