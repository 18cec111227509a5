// A cached lookup list behind combo boxes: an SQL text and the read-only recordset of its
// rows, opened on the program's connection at first use and re-queried on request.
#pragma once

#include <QString>
#include <QVariantList>
#include <memory>

namespace Db {
class Recordset;
}

class cComboData
{
public:
    cComboData();
    ~cComboData();
    cComboData(const cComboData&) = delete;
    cComboData& operator=(const cComboData&) = delete;

    // The SQL text (Jet dialect) with its bound values. Closes an open recordset; the next
    // Requery or Recordset opens the new query.
    void setRecordsource(const QString& sql, const QVariantList& params = {});
    // The same with the program's own SQLite text, never rewritten.
    void setNativeSource(const QString& sql);

    // Runs the query again when the list is open, otherwise opens it. A failure raises
    // Db::DbError and leaves the list closed, so the next use tries again.
    void Requery();

    // The open recordset, opened first when it is not. Every caller gets the same object and
    // positions it itself.
    Db::Recordset& Recordset();

    bool opened() const { return m_recordset != nullptr; }

private:
    void openlist();

    QString m_sql;
    QVariantList m_params;
    bool m_native = false;
    std::unique_ptr<Db::Recordset> m_recordset; // null while the list is closed
};
