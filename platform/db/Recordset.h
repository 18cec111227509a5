// A recordset as the program's modules use it: every row of a query read into memory at open
// (no statement stays open), navigation, fields by name (duplicate and qualified columns named
// by the Jet SQL rules) or by ordinal, Filter/Find/Sort on the cached rows, clones and bookmarks,
// and, for updatable sets, AddNew/Update/Delete written at once or held for updateBatch().
#pragma once

#include "platform/db/Connection.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

namespace Db {

class Currency;

struct FieldInfo
{
    QString name;         // column, alias, or a made-up name: "SumOfamount", "Expr1000"
    QString qualifier;    // FROM alias or table/view name as written; empty when unknown
    QString originTable;  // base table, empty for expressions and view columns
    QString originColumn; // base column
    QString declType;
};

class Recordset
{
public:
    // Opened by Connection::openRecordset / openNative.
    struct OpenRequest;
    Recordset(Connection& conn, const OpenRequest& request);
    ~Recordset();

    // --- Navigation over the visible rows (after Filter and Sort). ----------------------
    bool eof() const;
    bool bof() const;
    void moveFirst();
    void moveNext();
    void movePrevious();
    void moveLast();
    int recordCount() const;      // visible rows
    int absolutePosition() const; // 1-based; 0 at BOF/EOF

    // --- Fields. Lookups are case-insensitive; "q.name" picks the column of qualifier q. ---
    // A missing or ambiguous name raises DbError 3265.
    int fieldCount() const;
    const FieldInfo& field(int ordinal) const;
    int fieldIndex(const QString& name) const; // -1 when absent (no raise)
    QVariant value(int ordinal) const;         // QVariant() for Null; raises at BOF/EOF
    QVariant value(const QString& name) const;
    bool isNull(const QString& name) const;
    bool isNull(int ordinal) const;
    // The value as text (numbers with up to 15 significant digits, "1E-05" for tiny ones);
    // raises on Null, which has no text.
    QString text(const QString& name) const;
    QString textOr(const QString& name, const QString& fallback) const; // Null -> fallback
    QString textOr(int ordinal, const QString& fallback) const;
    // Numbers and numeric text convert (anything else raises DbError); Null reads as
    // false, 0 or an invalid date.
    bool boolValue(const QString& name) const; // non-zero is true; Null is false
    double doubleValue(const QString& name) const;
    qint64 longValue(const QString& name) const;       // rounded half to even
    Currency currencyValue(const QString& name) const; // half-even to 4 decimals
    QDateTime dateValue(const QString& name) const;    // from a date serial; invalid on Null
    // The same by ordinal, for a walk over many rows that looks each field up once.
    bool boolValue(int ordinal) const;
    qint64 longValue(int ordinal) const;
    Currency currencyValue(int ordinal) const;
    QDateTime dateValue(int ordinal) const;

    // --- Filter / Find / Sort (the grammar of FilterExpression). ------------------------------
    // Setting a filter moves to the first visible row; "" clears it.
    void setFilter(const QString& expression);
    QString filter() const;
    // One comparison; searches forward from the current row. Found: positioned, true.
    // Not found: EOF, false.
    bool find(const QString& criterion);
    // "field [ASC|DESC] {, ...}"; stable; bookmarks survive it. "" restores the query order.
    void setSort(const QString& keys);
    QString sort() const;

    // --- Bookmarks and clones. ------------------------------------------------------------
    qint64 bookmark() const; // stable id of the current row
    void setBookmark(qint64 bookmark);
    // Shares the rows; own position and filter.
    std::unique_ptr<Recordset> clone() const;
    // Runs the same query again on the same object, then moves to the first row.
    void requery();

    // --- Changes (Immediate and Batch modes; ReadOnly raises). ---------------------------
    CursorMode mode() const;
    void addNew();
    void setValue(const QString& name, const QVariant& value);
    void setValue(int ordinal, const QVariant& value);
    // Immediate: INSERT (assigned columns only, so defaults apply, then the row is read back)
    // or UPDATE by rowid. Batch: marks the row for updateBatch(). Moving, filtering, sorting or
    // finding while an edit is pending updates first, so that no edit is lost by moving on.
    void update();
    void cancelUpdate();
    // The row leaves the set at once; there is no current row until the next move, and
    // moveNext() then reaches the row that followed it.
    void deleteCurrent();
    // Writes the pending rows in set order inside one transaction; fills new rows' ids.
    void updateBatch();
    // The rows and their pending changes as they stand. A caller whose own transaction rolls
    // back after updateBatch() wrote them restores them: the changes are pending again, and new
    // rows hold no id that the database has since given back. Rows added after batchState()
    // leave the set. Restoring moves to the first row.
    struct BatchState;
    std::shared_ptr<const BatchState> batchState() const;
    void restoreBatch(const BatchState& state);
    bool editing() const; // an AddNew or edit is pending
    // The rows in the user's words, for the refusal of a write to a row deleted, stamped deleted
    // or cancelled since it was read (RecordGoneError): their kind ("picture") and the field of
    // their name ("title"), read as it was before the edit. Unnamed, a row is "this record".
    void setRecordName(const QString& what, const QString& nameField = {});

    struct Data;

private:
    explicit Recordset(std::shared_ptr<Data> data); // a clone
    void requireUpdatable() const;

    std::shared_ptr<Data> m_data;
    struct View;
    std::unique_ptr<View> m_view;
};

struct Recordset::OpenRequest
{
    QString text; // Jet text (rewritten by the recordset) or native SQLite text
    QVariantList params;
    CursorMode mode = CursorMode::ReadOnly;
    bool native = false;
};

} // namespace Db
