// A fixture for recordset tests: a fresh database, native recordsets opened in any mode, and a
// helper that returns the text of the error a call raises.
#pragma once

#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "tests/support/TalvoraTest.h"

#include <QStringList>

class RecordsetFixture : public TalvoraTest
{
protected:
    std::unique_ptr<Db::Recordset> open(const QString& sql,
                                        Db::CursorMode mode = Db::CursorMode::ReadOnly,
                                        const QVariantList& params = {})
    {
        return std::make_unique<Db::Recordset>(db(),
                                               Db::Recordset::OpenRequest{sql, params, mode, true});
    }

    void script(const char* sql) { db().execScript(QString::fromUtf8(sql)); }
    QVariant scalar(const QString& sql) { return db().scalarNative(sql); }

    // The text of one field over the visible rows, from the first; "<null>" for Null.
    static QStringList column(Db::Recordset& rs, const QString& name)
    {
        QStringList out;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out << rs.textOr(name, QStringLiteral("<null>"));
        return out;
    }

    // The message of the DbError that fn raises; empty when it raises nothing.
    template <class F> static QString raised(F&& fn)
    {
        try {
            fn();
        } catch (const Db::DbError& e) {
            return e.message();
        }
        return {};
    }

    static const QString& itemNotFound()
    {
        static const QString text =
            QStringLiteral("The rows read have no single field of the name or number asked for.");
        return text;
    }
};
