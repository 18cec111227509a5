// The data extracts of one report, loaded from `reporttables` for a run or for editing, with
// their parameters substituted through the window the report runs from, their recordsets, and
// the save of an edited definition. Records are numbered from 1 and never leave the collection:
// removing one only marks it deleted.
#pragma once

#include "reports/cReportTableType.h"

#include <QString>
#include <memory>
#include <vector>

class ReportParameterSource;

class cReportTables
{
public:
    // Records held, deleted ones included.
    int numtables() const { return int(m_tables.size()); }
    // The record at a one-based index; null outside 1..numtables.
    cReportTableType* table(int index);
    const cReportTableType* table(int index) const;

    // The owning report; set before queryLoad and before commit.
    void setReportk(const QString& reportKey) { m_reportk = reportKey; }
    const QString& reportk() const { return m_reportk; }

    // Appends the report's saved extracts. A row without a name or SQL raises and appends none.
    void queryLoad();
    // Substitutes the parameters of every extract, asking the caller each parameter once for
    // the whole report. On an error no extract's SQL changes.
    void doSQLSubst(ReportParameterSource& caller, const QString& reportName);
    // Opens every extract's SQL as a read-only recordset. On an error no record's rows change.
    void openrecordsets();
    // Adds (index -1; index and result become the new record's) or changes the record at index,
    // raising when it is out of range. A text of exactly "-" leaves its member as it is.
    int queryUpdate(int& index, const QString& k, const QString& name, const QString& sql,
                    const QString& querydef);
    // Marks the record deleted; a bad index is ignored.
    void queryDelete(int index);
    // The rows of the first record named exactly so (case included, deleted ones too).
    std::shared_ptr<Db::Recordset> getRecordset(const QString& name) const;
    // The lowest index of a record named exactly so; 0 when none.
    int tableIndex(const QString& name) const;
    // Writes the records in one transaction: removed ones are soft-deleted, new ones (all of
    // them for a new report, whose loaded records then leave their source rows untouched) get
    // a row and a key, and of a record read from the file only the fields edited are written,
    // each on condition that it is as read: a change made elsewhere to one of them, or to a
    // record removed here, refuses the save by name (RecordChangedError), and a record left
    // alone is not written. Any failure rolls the whole save back, leaves every record's key as
    // it was and raises to the caller.
    void commit(bool newReport);

private:
    std::vector<std::unique_ptr<cReportTableType>> m_tables;
    QString m_reportk;
};
