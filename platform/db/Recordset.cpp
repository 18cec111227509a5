/*
 * Gives a cursor over rows held in memory, with typed reading, filtering, sorting, editing and
 * writing back. The rows and fields sit in Data, which clones share; position, filter, sort and
 * the open edit belong to each recordset's View. Assigned values gather in the view's buffer until
 * update() writes them through RowWriter, or in Batch mode marks the row for updateBatch().
 * Moving, finding, filtering, sorting and requerying call update() first, so any of them can write
 * to the database and raise its errors. The view is synced before its positions are used, because
 * a clone may have changed the shared rows.
 */
#include "platform/db/Recordset.h"

#include "platform/db/Currency.h"
#include "platform/db/DateSerial.h"
#include "platform/db/DbError.h"
#include "platform/db/FilterExpression.h"
#include "platform/db/RecordsetData.h"
#include "platform/db/RecordsetOpener.h"
#include "platform/db/RecordsetView.h"
#include "platform/db/RowWriter.h"
#include "platform/db/Statement.h"
#include "platform/db/ValueText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace Db {
namespace {
[[noreturn]] void raiseTypeMismatch(const QString& name)
{
    throw DbError(QStringLiteral("The field %1 does not hold a number here.").arg(name), 0, name);
}

// The typed readings of a field's value; `name` names the field in an error.
bool boolOf(const QVariant& v, const QString& name)
{
    // Null reads as false and any number but zero as true, so 1 and -1 both are; other text than
    // True or False raises.
    if (!v.isValid())
        return false;
    if (const auto n = valueNumber(v))
        return *n != 0;
    const QString t = v.toString().trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    raiseTypeMismatch(name);
}

qint64 longOf(const QVariant& v, const QString& name)
{
    if (!v.isValid())
        return 0;
    // A stored integer is returned as it is: through a double it would lose digits beyond 2^53.
    if (v.metaType().id() == QMetaType::LongLong)
        return v.toLongLong();
    const auto n = valueNumber(v);
    if (!n)
        raiseTypeMismatch(name);
    // So 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(*n); // the default rounding is half to even
    // The test is written as a negation so that NaN, which fails every comparison, is refused too.
    // The bounds lie just inside the range of qint64, about 9.22e18, which keeps the cast below
    // defined.
    if (!(rounded >= -9.2e18 && rounded <= 9.2e18))
        throw DbError(QStringLiteral("The number in the field %1 is too large.").arg(name), 0,
                      name);
    return qint64(rounded);
}

Currency currencyOf(const QVariant& v)
{
    if (!v.isValid())
        return {};
    // Unlike the other readings, a value that is no amount raises nothing here and gives a default
    // Currency.
    return Currency::fromVariant(v).value_or(Currency());
}

QDateTime dateOf(const QVariant& v, const QString& name)
{
    if (!v.isValid())
        return {};
    // A number is taken as a date serial, and text is turned into one first. Null gives an invalid
    // QDateTime, not an error.
    if (const auto n = valueNumber(v))
        return fromSerial(*n);
    if (v.metaType().id() == QMetaType::QString) {
        if (const auto serial = serialFromText(v.toString()))
            return fromSerial(*serial);
    }
    raiseTypeMismatch(name);
}

// A new row deleted before updateBatch is gone without ever having been written.
bool waitsForBatch(const RecordsetRow& row)
{
    return !row.gone && row.status != RowStatus::Unchanged;
}
} // namespace

struct Recordset::Data::ReadBlock
{
    static constexpr std::size_t kRows = 512;
    std::array<RecordsetRow, kRows> rows;
    std::vector<QVariant> values; // reserved whole, so that rows may point into it
};

// Takes the statement's current row into a block shared by up to 512 rows, which spares an
// allocation for each row and its values.
RowPtr Recordset::Data::newReadRow(const Statement& stmt)
{
    const auto count = std::size_t(columnCount);
    if (!readBlock || readBlockUsed == ReadBlock::kRows) {
        readBlock = std::make_shared<ReadBlock>();
        // The reserve covers the whole block, 5120 values for 10 columns, so push_back never moves
        // the store. Were it to grow, the rows already filled would point into freed memory.
        readBlock->values.reserve(ReadBlock::kRows * count);
        readBlockUsed = 0;
    }
    std::vector<QVariant>& store = readBlock->values;
    // With 10 columns, the third row of a block begins at value 20.
    const std::size_t first = store.size();
    for (int i = 0; i < columnCount; ++i)
        store.push_back(stmt.columnValue(i));
    RecordsetRow& row = readBlock->rows[readBlockUsed++];
    row.id = nextId++;
    row.setRead(RowValues(store.data() + first, count));
    // The pointer shares ownership of the block while pointing at one row in it, so a single row
    // still in use keeps all the block's rows and values alive.
    return RowPtr(readBlock, &row);
}

void Recordset::Data::dropGoneRows()
{
    const auto before = rows.size();
    std::erase_if(rows, [](const RowPtr& row) { return row->gone; });
    leftSinceDrop = 0;
    // The version rises only when a row really went.
    if (rows.size() != before)
        ++version;
}

Recordset::Recordset(Connection& conn, const OpenRequest& request)
    : m_data(std::make_shared<Data>()), m_view(std::make_unique<View>())
{
    // The connection is kept as a plain pointer and must outlive the recordset and its clones,
    // which read and write through it later.
    m_data->conn = &conn;
    m_data->request = request;
    RecordsetOpener(*m_data).open();
    // The view's plain pointer stays valid because m_data is held beside it. The rows must be open
    // before the view is built from them.
    m_view->data = m_data.get();
    m_view->rebuild();
}

Recordset::Recordset(std::shared_ptr<Data> data)
    : m_data(std::move(data)), m_view(std::make_unique<View>())
{
    m_view->data = m_data.get();
    m_view->rebuild();
}

Recordset::~Recordset() = default;

// --- Navigation ------------------------------------------------------------------------------

bool Recordset::eof() const
{
    m_view->sync();
    // A row being added, or one just deleted under the cursor, counts as neither end, so both
    // eof() and bof() are false there. With no rows at all, both are true.
    if (m_view->edit == View::Edit::Adding || m_view->onLeftRow())
        return false;
    return m_view->rowCount() == 0 || m_view->pos >= int(m_view->visible.size());
}

bool Recordset::bof() const
{
    m_view->sync();
    if (m_view->edit == View::Edit::Adding || m_view->onLeftRow())
        return false;
    return m_view->rowCount() == 0 || m_view->pos < 0;
}

void Recordset::moveFirst()
{
    update(); // moving off an edited row saves it
    m_view->sync();
    m_view->pos = m_view->nextAlive(0);
}

void Recordset::moveLast()
{
    update();
    View& v = *m_view;
    v.sync();
    v.pos = v.previousAlive(int(v.visible.size()) - 1);
    // With no live row left, the position goes past the end instead of before the start.
    if (v.pos < 0)
        v.pos = int(v.visible.size());
}

void Recordset::moveNext()
{
    // Saving an added row moves the position to it, at the end, so the bounds can be checked only
    // afterwards. The step that follows then leads past the last row.
    update();
    View& v = *m_view;
    v.sync();
    // From a deleted row, the next live row is the one that followed it.
    if (!v.onLeftRow() && v.pos >= int(v.visible.size()))
        raiseNoCurrentRecord();
    v.pos = v.nextAlive(v.pos + 1);
}

void Recordset::movePrevious()
{
    update();
    View& v = *m_view;
    v.sync();
    // Stepping back from the first live row is allowed and leads to bof(); only a further step
    // raises.
    if (!v.onLeftRow() && (v.pos < 0 || v.rowCount() == 0))
        raiseNoCurrentRecord();
    v.pos = v.previousAlive(v.pos - 1);
}

int Recordset::recordCount() const
{
    m_view->sync();
    return m_view->rowCount();
}

int Recordset::absolutePosition() const
{
    // Zero means there is no position to tell: a row is being added or none is current.
    m_view->sync();
    if (m_view->edit == View::Edit::Adding || !m_view->hasCurrent())
        return 0;
    return m_view->ordinalOfCurrent();
}

// --- Fields ----------------------------------------------------------------------------------

int Recordset::fieldCount() const
{
    return m_data->fields.size();
}

const FieldInfo& Recordset::field(int ordinal) const
{
    return m_data->fields.at(ordinal);
}

int Recordset::fieldIndex(const QString& name) const
{
    return m_data->fields.indexOf(name);
}

QVariant Recordset::value(int ordinal) const
{
    m_data->fields.requireOrdinal(ordinal);
    return m_view->currentValue(ordinal);
}

QVariant Recordset::value(const QString& name) const
{
    return value(m_data->fields.require(name));
}

bool Recordset::isNull(const QString& name) const
{
    return !value(name).isValid();
}

bool Recordset::isNull(int ordinal) const
{
    return !value(ordinal).isValid();
}

QString Recordset::text(const QString& name) const
{
    const QVariant v = value(name);
    // Null raises here, where textOr() gives its fallback and the number readings give zero.
    if (!v.isValid())
        throw DbError(
            QStringLiteral("The field %1 is empty here, where a text is needed.").arg(name), 0,
            name);
    return valueText(v);
}

QString Recordset::textOr(const QString& name, const QString& fallback) const
{
    const QVariant v = value(name);
    return v.isValid() ? valueText(v) : fallback;
}

QString Recordset::textOr(int ordinal, const QString& fallback) const
{
    const QVariant v = value(ordinal);
    return v.isValid() ? valueText(v) : fallback;
}

bool Recordset::boolValue(const QString& name) const
{
    return boolOf(value(name), name);
}

bool Recordset::boolValue(int ordinal) const
{
    return boolOf(value(ordinal), field(ordinal).name);
}

double Recordset::doubleValue(const QString& name) const
{
    const QVariant v = value(name);
    if (!v.isValid())
        return 0;
    if (const auto n = valueNumber(v))
        return *n;
    raiseTypeMismatch(name);
}

qint64 Recordset::longValue(const QString& name) const
{
    return longOf(value(name), name);
}

qint64 Recordset::longValue(int ordinal) const
{
    return longOf(value(ordinal), field(ordinal).name);
}

Currency Recordset::currencyValue(const QString& name) const
{
    return currencyOf(value(name));
}

Currency Recordset::currencyValue(int ordinal) const
{
    return currencyOf(value(ordinal));
}

QDateTime Recordset::dateValue(const QString& name) const
{
    return dateOf(value(name), name);
}

QDateTime Recordset::dateValue(int ordinal) const
{
    return dateOf(value(ordinal), field(ordinal).name);
}

// --- Filter / Find / Sort --------------------------------------------------------------------

void Recordset::setFilter(const QString& expression)
{
    update();
    m_view->sync();
    const QString trimmed = expression.trimmed();
    // A filter of "0" clears it just as an empty one does.
    if (trimmed.isEmpty() || trimmed == QLatin1String("0")) {
        m_view->filter.reset();
        m_view->filterText.clear();
    } else {
        // The expression is parsed and its names resolved in a local first, so a syntax error or
        // an unknown field leaves the old filter in force. An edit saved by update() above stays
        // saved all the same.
        FilterExpression parsed = FilterExpression::parse(trimmed);
        parsed.resolve([this](const QString& name) { return m_data->fields.require(name); });
        m_view->filter = std::move(parsed);
        m_view->filterText = expression;
    }
    m_view->rebuild();
}

QString Recordset::filter() const
{
    return m_view->filterText;
}

bool Recordset::find(const QString& criterion)
{
    update();
    View& v = *m_view;
    v.sync();
    FilterComparison c = FilterExpression::parseCriterion(criterion.trimmed());
    c.ordinal = m_data->fields.require(c.field);
    const int size = int(v.visible.size());
    // The search begins with the current row itself, so a caller looking for the next match must
    // call moveNext() first. A position before the first row starts at 0.
    for (int i = std::max(0, v.pos); i < size; ++i) {
        if (alive(*v.visible[i]) && c.matches(v.visible[i]->value(c.ordinal))) {
            v.pos = i;
            return true;
        }
    }
    // Without a match the position is left past the last row, not where the search began.
    v.pos = size;
    return false;
}

void Recordset::setSort(const QString& keys)
{
    update();
    m_view->sync();
    QList<SortKey> parsed = parseSortKeys(keys);
    // Every key is resolved before the view is touched, so an unknown field leaves the old order
    // standing.
    for (SortKey& key : parsed)
        key.ordinal = m_data->fields.require(key.field);
    m_view->sortKeys = parsed;
    m_view->sortText = keys.trimmed();
    m_view->rebuild();
}

QString Recordset::sort() const
{
    return m_view->sortText;
}

// --- Bookmarks and clones --------------------------------------------------------------------

qint64 Recordset::bookmark() const
{
    // A row being added gets its id only in update(), so it has no bookmark yet.
    if (m_view->edit == View::Edit::Adding)
        raiseNoCurrentRecord();
    return m_view->currentRow()->id;
}

void Recordset::setBookmark(qint64 bookmark)
{
    update();
    View& v = *m_view;
    v.sync();
    const int i = v.indexOf(bookmark);
    // A row that the filter hides or that was deleted is refused like an unknown bookmark, and the
    // position then stays where it was.
    if (i >= 0 && alive(*v.visible[i])) {
        v.pos = i;
        return;
    }
    throw DbError(QStringLiteral("The bookmark is not in the recordset."), 0,
                  QString::number(bookmark));
}

std::unique_ptr<Recordset> Recordset::clone() const
{
    // The clone works on the same rows but has a fresh view: the filter, sort and open edit are
    // not carried over.
    return std::unique_ptr<Recordset>(new Recordset(m_data));
}

void Recordset::requery()
{
    update();
    // In Batch mode the update() above has just turned an open edit into a waiting change, so it
    // is counted here too. Reading again would lose such changes.
    const bool pending = std::any_of(m_data->rows.cbegin(), m_data->rows.cend(),
                                     [](const RowPtr& r) { return waitsForBatch(*r); });
    if (pending)
        throw DbError(QStringLiteral("The recordset has changes not yet written by updateBatch."),
                      0, m_data->sql);
    RecordsetOpener(*m_data).reload();
    // The generation tells the clones' views that the rows were replaced; this recordset's own
    // view is rebuilt at once.
    ++m_data->generation;
    m_view->rebuild();
}

// --- Changes ---------------------------------------------------------------------------------

CursorMode Recordset::mode() const
{
    return m_data->request.mode;
}

void Recordset::requireUpdatable() const
{
    if (m_data->request.mode == CursorMode::ReadOnly)
        throw DbError(QStringLiteral("These rows were read for looking only and cannot be changed "
                                     "here."),
                      0, m_data->sql);
}

void Recordset::addNew()
{
    requireUpdatable();
    update();
    m_view->sync();
    m_view->edit = View::Edit::Adding;
    // Every column of the new row starts as null, and the empty assigned set keeps those never
    // given a value apart from those set to null on purpose.
    m_view->buffer = QVariantList(m_data->columnCount);
    m_view->assigned.clear();
}

void Recordset::setValue(const QString& name, const QVariant& value)
{
    setValue(m_data->fields.require(name), value);
}

void Recordset::setValue(int ordinal, const QVariant& value)
{
    requireUpdatable();
    m_data->fields.requireOrdinal(ordinal);
    // The result is not used. The call stands before the edit opens, so that if it raises for this
    // column, the buffer and the edit state are as before.
    RowWriter(*m_data).targetOf(ordinal);
    View& v = *m_view;
    // The first assignment opens the edit by itself, on a copy of the current row; the row keeps
    // its old values until update(). After addNew() the buffer is there already.
    if (v.edit == View::Edit::None) {
        v.buffer = v.currentRow()->valueList();
        v.assigned.clear();
        v.edit = View::Edit::Editing;
    }
    v.buffer[ordinal] = toStorageValue(value);
    v.assigned.insert(ordinal);
}

void Recordset::update()
{
    View& v = *m_view;
    if (v.edit == View::Edit::None)
        return;
    requireUpdatable();
    const bool batch = m_data->request.mode == CursorMode::Batch;
    if (v.edit == View::Edit::Adding) {
        v.sync();
        RowPtr row = m_data->newRow(v.buffer);
        row->clearOriginal();
        row->status = RowStatus::New;
        row->dirty() = v.assigned;
        // The write comes before the row joins the shared list. If it raises, no clone sees the
        // row, and the buffer stays open to be corrected or dropped by cancelUpdate().
        if (!batch)
            RowWriter(*m_data).write({row});
        m_data->rows.push_back(row);
        // The new row stays visible here, Filter or not, until the Filter or Sort is set again.
        v.append(row);
        // With three rows visible the new one stands at index 3, and the position moves there.
        v.pos = int(v.visible.size()) - 1;
        v.seenMaxId = row->id;
    } else {
        const RowPtr& row = v.currentRow();
        if (batch) {
            row->setValues(v.buffer);
            // Changed columns add up over several edits before updateBatch(). A row still New
            // keeps that status, since it has yet to be inserted.
            row->dirty().unite(v.assigned);
            if (row->status == RowStatus::Unchanged)
                row->status = RowStatus::Modified;
        } else {
            // The write works on a copy, so a failure leaves the shown row as it was. Afterwards
            // the copy is assigned into the same object, which clones and bookmarks go on using.
            auto edited = std::make_shared<RecordsetRow>(*row);
            edited->setValues(v.buffer);
            edited->dirty() = v.assigned;
            edited->status = RowStatus::Modified;
            RowWriter(*m_data).write({edited});
            *row = *edited;
        }
    }
    v.edit = View::Edit::None;
    v.buffer.clear();
    v.assigned.clear();
}

void Recordset::cancelUpdate()
{
    // Only the open buffer is dropped: changes that update() already put into rows in Batch mode
    // stay waiting.
    m_view->edit = View::Edit::None;
    m_view->buffer.clear();
    m_view->assigned.clear();
}

void Recordset::deleteCurrent()
{
    requireUpdatable();
    View& v = *m_view;
    if (v.edit == View::Edit::Adding) {
        cancelUpdate(); // the row never existed
        return;
    }
    cancelUpdate();
    // The pointer is copied, not held by reference, so the row stays valid while the view moves
    // off it below.
    const RowPtr row = v.currentRow();
    RowWriter writer(*m_data);
    // Asked before any row is marked, so an error here leaves the row in place.
    writer.deleteTarget();
    if (m_data->request.mode == CursorMode::Batch) {
        if (row->status == RowStatus::New)
            row->gone = true; // never written: nothing to delete later
        else
            row->status = RowStatus::Deleted;
    } else {
        // As in update(), a copy goes to the writer, and the row is marked gone only once the
        // delete has succeeded.
        auto deleted = std::make_shared<RecordsetRow>(*row);
        deleted->status = RowStatus::Deleted;
        writer.write({deleted});
        row->gone = true;
    }
    v.currentLeft();
}

void Recordset::updateBatch()
{
    requireUpdatable();
    update();
    // All waiting rows go to the writer in one call, in the order they are held. Gone rows are
    // dropped only after it returns.
    std::vector<RowPtr> pending;
    for (const RowPtr& row : m_data->rows) {
        if (waitsForBatch(*row))
            pending.push_back(row);
    }
    RowWriter(*m_data).write(pending);
    m_data->dropGoneRows();
}

std::shared_ptr<const Recordset::BatchState> Recordset::batchState() const
{
    // Each entry pairs the row's pointer with a copy of its contents, so later changes to the row
    // do not reach the saved state.
    auto state = std::make_shared<BatchState>();
    state->rows.reserve(m_data->rows.size());
    for (const RowPtr& row : m_data->rows)
        state->rows.emplace_back(row, *row);
    return state;
}

void Recordset::restoreBatch(const BatchState& state)
{
    requireUpdatable();
    cancelUpdate();
    // In place: clones and bookmarks keep pointing at the same rows.
    m_data->rows.clear();
    // The list is built from the state alone: rows added since are left out, and rows dropped
    // since return, kept alive by the state's pointers.
    for (const auto& [row, before] : state.rows) {
        *row = before;
        m_data->rows.push_back(row);
    }
    m_data->leftSinceDrop = 0;
    ++m_data->generation; // every view builds its rows again
    m_view->sync();
}

bool Recordset::editing() const
{
    return m_view->edit != View::Edit::None;
}

void Recordset::setRecordName(const QString& what, const QString& nameField)
{
    // The field is checked before either name is stored, so an unknown one changes nothing.
    if (!nameField.isEmpty())
        m_data->fields.require(nameField);
    m_data->recordWhat = what;
    m_data->recordNameField = nameField;
}

} // namespace Db
