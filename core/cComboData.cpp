/*
 * Keeps a query and the recordset it gives. The setters only store the text and drop the old set;
 * Requery and Recordset open a closed list through openlist, which leaves an open one alone.
 */
#include "core/cComboData.h"

#include "core/DBCalls.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

cComboData::cComboData() = default;

cComboData::~cComboData() = default;

void cComboData::setRecordsource(const QString& sql, const QVariantList& params)
{
    m_sql = sql;
    m_params = params;
    m_native = false;
    m_recordset.reset();
}

void cComboData::setNativeSource(const QString& sql)
{
    setRecordsource(sql);
    // Set after setRecordsource, which clears it.
    m_native = true;
}

void cComboData::Requery()
{
    if (!opened()) {
        openlist();
        return;
    }
    try {
        m_recordset->requery();
    } catch (...) {
        // A half-read set must not be handed out as if it were current.
        m_recordset.reset();
        throw;
    }
}

// The reference dies when a setter or a failed Requery drops the set.
Db::Recordset& cComboData::Recordset()
{
    openlist();
    return *m_recordset;
}

void cComboData::openlist()
{
    if (opened())
        return;
    m_recordset = m_native
                      ? DBCalls::gConn().openNative(m_sql, m_params)
                      : DBCalls::gConn().openRecordset(m_sql, m_params, Db::CursorMode::ReadOnly);
}
