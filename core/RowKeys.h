// The keys of new rows. A key reads as the site code, "." and the row's id ("HQ.12"); purchase
// orders put "c." before it ("c.HQ.12"). Other rows, the stored reports and the PO numbers rely on
// these forms, so every new row is keyed here.
#pragma once

#include <QString>

namespace Db {
class Connection;
}

namespace RowKeys {

// The key of the row with that id made at the site.
QString format(const QString& site, qint64 id, const QString& prefix = {});

// Keys the row of the table (a plain name, "item types") with that id, just inserted, and
// returns its key. When another row already holds that key (one copied in from elsewhere), the
// new row moves on to the next id whose key is free, with the table's id sequence, so the key
// stays unique and keeps its form. Raises DbError when there is no row with that id.
QString keyInserted(Db::Connection& conn, const QString& table, qint64 id, const QString& site,
                    const QString& prefix = {}, const QString& keyColumn = QStringLiteral("k"));

} // namespace RowKeys
