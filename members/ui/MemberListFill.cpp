/*
 * Writes the records of a member query into the member list's grid and keeps the list's totals in
 * step. A full fill clears the grid and the totals first; an update finds listed members by their
 * case-folded key, takes their old share out of the totals, rewrites them in place and removes
 * named members the query did not return. Each member gets one row, then the grade from each of
 * its records. Looks of a new row's cells are gathered in MemberRowLooks and shared when the row
 * is committed. The functions at the end open the queries that feed a fill.
 */
#include "members/ui/MemberListFill.h"

#include "lists/IconTheme.h"
#include "lists/ListCodePhoto.h"
#include "lists/RoutinesGrid.h"
#include "lists/cRedrawSort.h"
#include "lists/ui/ListCode.h"
#include "lists/ui/ListCodeCellLooks.h"
#include "lists/ui/ListCodeColours.h"
#include "lists/ui/ListCodeDropDowns.h"
#include "members/ui/MemberListColumns.h"
#include "members/ui/StudentUpdater.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridStyle.h"

#include <QHash>
#include <QIcon>
#include <QLoggingCategory>
#include <QSet>
#include <QStringBuilder>
#include <QVariant>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace ListCode {
namespace {

// The member row's cells, by key.
const QString kIs = QStringLiteral("is");
const QString kKey = QStringLiteral("k");
const QString kReq = QStringLiteral("req");
const QString kLastPhoto = QStringLiteral("lastphoto");
const QString kDob = QStringLiteral("DOB");
const QString kEnrolment = QStringLiteral("Enrolment date");
const QString kNames = QStringLiteral("firstname,lastname");
// Holds the number of the column that carries the contracts picture (6, the orders) while action
// is needed, and no value otherwise.
const QString kNeedsAction = QStringLiteral("needsaction");
const QString kGrade = QStringLiteral("grade");
const QString kLevel = QStringLiteral("level");
const QString kBeltKey = QStringLiteral("beltk");
const QString kGradeDate = QStringLiteral("gradedate");
const QString kPromote = QStringLiteral("promote");
const QString kMemberNumber = QStringLiteral("membernumber");
const QString kBelt = QStringLiteral("Grd");
const QString kFirstName = QStringLiteral("firstname");
const QString kLastName = QStringLiteral("lastname");
const QString kOrders = QStringLiteral("orders");
const QString kBalance = QStringLiteral("balance");
const QString kActive = QStringLiteral("active");
const QString kRating = QStringLiteral("rating");

// Filter values of a member row: its member is not active; it matches the search.
constexpr int kInactive = 1;
// The two values add up: an inactive member who matches the search gets 2 + 1 = 3, and an active
// one who does not match stays at 0.
constexpr int kMatch = 2;

// A day without a time of day stays a day: a local date and time asks the time zone as it is
// made (a file check each time), and the list shows, sorts and reads a day the same either way.
QVariant dateOrNull(const Db::Recordset& rs, int field)
{
    const QVariant stored = rs.value(field);
    // A number is a date serial, and only one without a time part becomes a plain date here:
    // 45000.0 does, while 45000.5, noon of that day, goes on to dateValue.
    if (stored.typeId() == QMetaType::Double || stored.typeId() == QMetaType::LongLong) {
        const double serial = stored.toDouble();
        if (Db::secondsOfSerial(serial) == 0)
            return Db::dateFromSerial(serial);
    }
    const QDateTime date = rs.dateValue(field);
    // A field without a valid date gives an empty variant, which the callers that need to know
    // test with isValid.
    return date.isValid() ? QVariant(date) : QVariant();
}

// The query's fields the fill reads, looked up once for all its rows.
struct MemberListFields
{
    explicit MemberListFields(const Db::Recordset& rs)
        : key(rs.fieldIndex(kKey)), req(rs.fieldIndex(kReq)),
          lastPhoto(rs.fieldIndex(QStringLiteral("last photo"))), dob(rs.fieldIndex(kDob)),
          enrolment(rs.fieldIndex(kEnrolment)), needsAction(rs.fieldIndex(kNeedsAction)),
          beltKey(rs.fieldIndex(kBeltKey)), gradeDate(rs.fieldIndex(kGradeDate)),
          balance(rs.fieldIndex(kBalance)), totalPay(rs.fieldIndex(QStringLiteral("totalpay"))),
          totalBuy(rs.fieldIndex(QStringLiteral("totalbuy"))),
          openOrders(rs.fieldIndex(QStringLiteral("openorders"))),
          memberNumber(rs.fieldIndex(QStringLiteral("Membership Number"))),
          shouldPromote(rs.fieldIndex(QStringLiteral("shouldpromote"))),
          givenNames(rs.fieldIndex(QStringLiteral("Given Names"))),
          surname(rs.fieldIndex(QStringLiteral("Surname"))),
          active(rs.fieldIndex(QStringLiteral("Active"))),
          currentCredit(rs.fieldIndex(QStringLiteral("currentcredit"))),
          howMany(rs.fieldIndex(QStringLiteral("howmany"))),
          grade(rs.fieldIndex(QStringLiteral("Grade"))),
          artk(rs.fieldIndex(QStringLiteral("artk"))),
          level(rs.fieldIndex(QStringLiteral("Level"))),
          ratingName(rs.fieldIndex(QStringLiteral("ratingname"))),
          ratingFont(rs.fieldIndex(QStringLiteral("ratingfont")))
    {}
    int key, req, lastPhoto, dob, enrolment, needsAction, beltKey, gradeDate, balance, totalPay,
        totalBuy, openOrders, memberNumber, shouldPromote, givenNames, surname, active,
        currentCredit, howMany, grade, artk, level, ratingName, ratingFont;
};

// The member row's cells the fill writes, found once for all its rows.
struct MemberListSlots
{
    // The slots are taken when the filler is made, which is before run clears the grid for a full
    // fill, so they have to stay valid across a clear.
    explicit MemberListSlots(Grid& grid)
        : is(grid.keySlot(kIs)), key(grid.keySlot(kKey)), req(grid.keySlot(kReq)),
          lastPhoto(grid.keySlot(kLastPhoto)), dob(grid.keySlot(kDob)),
          enrolment(grid.keySlot(kEnrolment)), names(grid.keySlot(kNames)),
          needsAction(grid.keySlot(kNeedsAction)), grade(grid.keySlot(kGrade)),
          level(grid.keySlot(kLevel)), beltKey(grid.keySlot(kBeltKey)),
          gradeDate(grid.keySlot(kGradeDate)), promote(grid.keySlot(kPromote)),
          memberNumber(grid.keySlot(kMemberNumber)), firstName(grid.keySlot(kFirstName)),
          lastName(grid.keySlot(kLastName)), orders(grid.keySlot(kOrders)),
          balance(grid.keySlot(kBalance)), active(grid.keySlot(kActive)),
          rating(grid.keySlot(kRating))
    {}
    Grid::KeySlot is, key, req, lastPhoto, dob, enrolment, names, needsAction, grade, level,
        beltKey, gradeDate, promote, memberNumber, firstName, lastName, orders, balance, active,
        rating;
};

// The looks of a member row's marked cells (alerts, pictures). The cells of a new row share one
// style for each look, as thousands of rows look alike; the cells of a row written again have
// their own styles changed where they stand, keeping whatever else those set. Only the picture,
// its alignment, the text colours and the weight are written through it.
class MemberRowLooks
{
public:
    explicit MemberRowLooks(Grid& grid) : m_grid(grid) { m_pending.reserve(kMostCells); }

    // Has to be called for each row before of: it decides where the looks go, and it drops looks
    // still pending from an earlier row.
    void begin(int row, bool fresh)
    {
        m_row = row;
        m_fresh = fresh;
        m_pending.clear();
    }

    // Gives the style to change for one cell: the cell's own on a row written again, a pending one
    // on a new row. Asking twice for a slot gives the same style, so the balance's picture and its
    // alert, set in separate steps, end up together. On a new row the reference holds only until
    // commit.
    GridStyle& of(Grid::KeySlot slot)
    {
        if (!m_fresh)
            return m_grid.cell(m_row, slot).style();
        for (Pending& pending : m_pending) {
            if (pending.slot == slot.slot)
                return pending.look;
        }
        // Growing beyond the reserved room would move the pending looks and leave references
        // already handed out dangling, so one cell too many is refused instead.
        if (m_pending.size() == kMostCells)
            throw talvora::Error(QStringLiteral("A member row marks more cells than it may"));
        return m_pending.emplace_back(Pending{slot.slot, {}}).look;
    }

    // The new row's cells take their looks.
    void commit()
    {
        // A row written again has nothing pending and passes through untouched. On new rows the
        // first cell with a given look makes the style and later cells of the same slot and look
        // point to it, so a thousand rows whose orders cells look alike use one style for them.
        for (const Pending& pending : m_pending) {
            const LookKey key = keyOf(pending);
            auto shared = m_shared.find(key);
            if (shared == m_shared.end())
                shared = m_shared.emplace(key, std::make_shared<GridStyle>(pending.look)).first;
            m_grid.cell(m_row, Grid::KeySlot{pending.slot}).shareStyle(shared->second);
        }
        m_pending.clear();
    }

private:
    // writeMember marks four cells: promotion, member number, balance and orders. Raise this
    // before a row marks more than eight.
    static constexpr size_t kMostCells = 8;
    struct Pending
    {
        int slot;
        GridStyle look;
    };
    // slot, picture, its alignment, text colour, selected text colour, weight; -1 for unset
    using LookKey = std::tuple<int, qint64, int, qint64, qint64, int>;
    // Each property written through of must be part of the key. One left out would be lost on a
    // cell that meets an earlier style with an otherwise equal key.
    static LookKey keyOf(const Pending& p)
    {
        const GridStyle& look = p.look;
        const auto colour = [](const std::optional<QColor>& c) {
            return c ? qint64(c->rgba64()) : qint64(-1);
        };
        // Copies of one QIcon have the same cacheKey, and a null icon has 0, so a picture set to
        // none stays apart from one never set.
        return {p.slot,
                look.picture ? look.picture->cacheKey() : -1,
                look.pictureAlignment ? int(*look.pictureAlignment) : -1,
                colour(look.textColour),
                colour(look.selectedTextColour),
                look.bold ? int(*look.bold) : -1};
    }

    Grid& m_grid;
    int m_row = -1;
    bool m_fresh = false;
    std::vector<Pending> m_pending; // reserved, so that a look handed out stays where it is
    // Lives as long as the filler, so styles are shared within one fill and not between fills.
    std::map<LookKey, std::shared_ptr<GridStyle>> m_shared;
};

// One fill, from the first recordset row to the end phase.
class MemberListFiller
{
public:
    // An empty search text counts as no search. In an update, a row map handed in by the caller is
    // used and kept up to date in place; without one, mapRows fills the filler's own.
    MemberListFiller(Grid& grid, Db::Recordset& members, const MemberListFill& how,
                     MemberListTotals& totals)
        : m_grid(grid), m_rs(members), m_how(how), m_totals(totals),
          m_search(how.searchMode && !how.searchText.isEmpty()), m_field(members), m_slot(grid),
          m_looks(grid), m_rowIds(how.rowIds ? *how.rowIds : m_ownRowIds)
    {}

    void run()
    {
        cRedrawSort freeze;
        if (m_how.updateMode) {
            // The caller's list is copied because dropRemoved strikes the members it finds from
            // it; without such a list the same is done on the updater's own.
            if (m_how.named)
                m_removed = *m_how.named;
            else
                Members::studentUpdater().refillRemoved();
            if (!m_how.rowIds)
                mapRows();
        } else {
            // Only a full fill starts from zero. An update keeps the totals it is given and
            // corrects them row by row, so they must belong to the rows now in the grid.
            freeze.storedisable(m_grid);
            m_totals = {};
            m_grid.clear();
        }
        try {
            // A failure that gets this far ends the filling but not the run: rows already written
            // stay, their ids still reach the caller, and the freeze is still lifted.
            fillRows();
        } catch (const talvora::Error& error) {
            qCWarning(lcMembers) << "The member list stopped filling at a failing row:"
                                 << error.message();
        }
        try {
            if (m_how.updateMode)
                removeRowsNotReturned();
        } catch (const talvora::Error& error) {
            qCWarning(lcMembers) << "The member list kept rows it should have removed:"
                                 << error.message();
        }
        // After a full fill this list comes out empty, as memberRow notes written rows only in
        // update mode.
        if (m_how.written)
            m_how.written->assign(m_written.cbegin(), m_written.cend());
        freeze.enable();
    }

private:
    void fillRows()
    {
        // Both flags set at once mean a recordset without records, on which there is no first
        // record to move to.
        if (m_rs.eof() && m_rs.bof())
            return;
        // Goes back to the start, since mapRows may already have walked the records to their end.
        m_rs.moveFirst();
        QString previousKey = QStringLiteral("-");
        int row = -1;
        for (; !m_rs.eof(); m_rs.moveNext()) {
            const QString k = m_rs.textOr(m_field.key, QString());
            // A new key starts a member's row; further records with that key add only their grade.
            // Keys 7, 7, 9 give two rows and three calls of writeGrade. A member's records must
            // stand together: in a full fill, a key that comes back after another one would get a
            // second row. The test of row takes in the first record whatever its key is.
            if (row < 0 || k != previousKey) {
                previousKey = k;
                row = memberRow(k);
                try {
                    writeMember(row);
                } catch (...) {
                    m_looks.commit(); // what was written of the row stays, as it would in place
                    throw;
                }
                m_looks.commit();
            }
            writeGrade(row);
        }
    }

    // Once a graded row has been met, a failing step is passed over and the fill goes on.
    template <typename Step> void step(Step&& write)
    {
        // The flag is set by writeGrade at the first record that has a grade and is not cleared
        // again during the fill. Before that a failing step leaves through run's handler and ends
        // the filling; afterwards it is logged and the next step goes on with the same row.
        // Exceptions other than talvora::Error pass through in both cases.
        if (!m_skipFailures) {
            write();
            return;
        }
        try {
            write();
        } catch (const talvora::Error& error) {
            qCWarning(lcMembers) << "The member list left a cell as it was:" << error.message();
        }
    }

    // Update mode: the rows of the members the fill can ask for (those read and those the
    // broadcast named) by key, so that a broadcast of a few members in a long list maps a few
    // rows, in one walk of the list.
    void mapRows()
    {
        QSet<QString> wanted;
        for (const QString& k : removed())
            wanted.insert(k.toCaseFolded());
        // Walks the records once before fillRows does, so the recordset has to allow a return to
        // its start.
        if (!(m_rs.eof() && m_rs.bof())) {
            for (m_rs.moveFirst(); !m_rs.eof(); m_rs.moveNext())
                wanted.insert(m_rs.textOr(m_field.key, QString()).toCaseFolded());
        }
        if (wanted.isEmpty())
            return;
        for (int i = 0; i < m_grid.topRowCount(); ++i) {
            const int row = m_grid.topRow(i);
            QString k = m_grid.text(row, m_slot.key).toCaseFolded();
            if (wanted.contains(k) && m_grid.text(row, m_slot.is) == u"Student")
                m_rowIds.insert(std::move(k), m_grid.rowId(row));
        }
    }

    // The members named whose rows go unless the query returns them.
    const QStringList& removed() const
    {
        // Reads the list that dropRemoved strikes from, whichever of the two is in use; what is
        // left on it after the fill is what removeRowsNotReturned goes through.
        return m_how.named ? m_removed : Members::studentUpdater().removed();
    }
    void dropRemoved(const QString& k)
    {
        // This comparison minds letter case, so a key named in another case stays on the list; the
        // check of m_written in removeRowsNotReturned then keeps its row.
        if (m_how.named)
            m_removed.removeAll(k);
        else
            Members::studentUpdater().dropRemoved(k);
    }

    int listedRow(const QString& k) const
    {
        // The map holds row ids and not row numbers, because adding and removing rows shifts the
        // numbers; the id is turned into the present number at each use.
        const auto it = m_rowIds.constFind(k.toCaseFolded());
        return it == m_rowIds.constEnd() ? -1 : m_grid.rowOfId(*it);
    }

    bool matches(int row) const
    {
        // Without a search no row matches, so the totals of matches are left alone.
        return m_search && Routines::rowmatchesmember(m_grid, row, m_how.searchText);
    }

    // The row's part of the totals, taken out before it is written again or removed.
    void takeOutShare(int row)
    {
        // Judged on the cells as they stand, so it has to run before writeMember overwrites them,
        // and with the search text under which the row was counted.
        const bool match = matches(row);
        if (match)
            --m_totals.matchCount;
        // An inactive member was never part of the active count or the debts, so only its match is
        // taken out.
        if (m_grid.cell(row, m_slot.active).check() == Qt::Checked) {
            --m_totals.activeCount;
            // owedOnRow gives the debt as a positive amount: a balance of -25 was counted as 25
            // and comes out again as 25.
            const Db::Currency owed = owedOnRow(m_grid, row);
            m_totals.totalOwing -= owed;
            if (match)
                m_totals.matchOwing -= owed;
        }
    }

    int memberRow(const QString& k)
    {
        if (m_how.updateMode) {
            // The query returned this member, so it is struck from those to be removed, whether it
            // is already listed or about to be added.
            dropRemoved(k);
            const int row = listedRow(k);
            if (row >= 0) {
                // The row's text is the member's name, which the print of the list shows too.
                const QString name = m_rs.value(0).toString();
                if (m_grid.rowText(row) != name)
                    m_grid.setRowText(row, name);
                m_grid.setFilterValue(row, 0);
                takeOutShare(row);
                m_written.insert(m_grid.rowId(row));
                m_looks.begin(row, false);
                return row;
            }
        }
        const int row = m_grid.addRow(m_rs.value(0).toString()); // the row's text
        m_grid.setValue(row, m_slot.is, QStringLiteral("Student"));
        m_grid.setValue(row, m_slot.key, k);
        if (m_how.updateMode) {
            // The new row goes into the map as well, so that a later lookup of the same key finds
            // it instead of adding the member again.
            m_rowIds.insert(k.toCaseFolded(), m_grid.rowId(row));
            m_written.insert(m_grid.rowId(row));
        } else if (m_how.soughtKeys && m_how.soughtRows && m_how.soughtKeys->contains(k)) {
            // Reported by a full fill only, and in the order of the query's records, not in that
            // of the keys sought.
            m_how.soughtRows->push_back(m_grid.rowId(row));
        }
        m_looks.begin(row, true);
        return row;
    }

    void writeMember(int row)
    {
        const Db::Currency zero;
        Db::Currency balance;
        Db::Currency totalPay;
        Db::Currency totalBuy;
        qint64 openOrders = 0;
        // Read ahead of the other steps because several of them use these amounts. If this step
        // fails and is passed over, those not yet read stay at zero and the row is written with
        // that.
        step([&] {
            balance = m_rs.currencyValue(m_field.balance);
            totalPay = m_rs.currencyValue(m_field.totalPay);
            totalBuy = m_rs.currencyValue(m_field.totalBuy);
            openOrders = m_rs.longValue(m_field.openOrders);
        });

        step([&] {
            m_grid.setValue(row, m_slot.memberNumber, m_rs.textOr(m_field.memberNumber, QString()));
        });
        step([&] {
            // A field without a value leaves the picture alone. A false one, or promotions not
            // being shown, sets an empty icon, which takes the mark off a row written again.
            const QVariant promote = m_rs.value(m_field.shouldPromote);
            if (promote.isValid())
                m_looks.of(m_slot.promote).picture =
                    m_rs.boolValue(m_field.shouldPromote) && m_how.showPromotions ? m_icons.promote
                                                                                  : QIcon();
        });
        step([&] {
            m_grid.setValue(row, m_slot.req, m_rs.value(m_field.req));
            m_grid.setValue(row, m_slot.lastPhoto, dateOrNull(m_rs, m_field.lastPhoto));
        });
        bool memberAlert = false;
        // The photo's date is read back from the cell, so the step above has to come first. An
        // expired photo or a non-zero request count is enough for the alert.
        step([&] {
            memberAlert = photoexpired(m_grid.value(row, m_slot.lastPhoto)) ||
                          m_rs.longValue(m_field.req) != 0;
            setrowalert(m_looks.of(m_slot.memberNumber), memberAlert);
        });
        // The alert is a look of the number cell and needs a text to show on, so a member without
        // a number gets a question mark. This has to follow the step that writes the number.
        step([&] {
            if (memberAlert && m_grid.text(row, m_slot.memberNumber).trimmed().isEmpty())
                m_grid.setValue(row, m_slot.memberNumber, QStringLiteral("?"));
        });
        step([&] {
            // Without a valid birth date the cell holds the text 1/1/1900, so code that reads it
            // must expect a string there as well as a date.
            const QVariant dob = dateOrNull(m_rs, m_field.dob);
            m_grid.setValue(row, m_slot.dob,
                            dob.isValid() ? dob : QVariant(QStringLiteral("1/1/1900")));
        });
        step([&] {
            const QVariant enrolled = dateOrNull(m_rs, m_field.enrolment);
            if (enrolled.isValid())
                m_grid.setValue(row, m_slot.enrolment, enrolled);
        });
        step([&] {
            const QString given = m_rs.textOr(m_field.givenNames, QString());
            const QString surname = m_rs.textOr(m_field.surname, QString());
            m_grid.setValue(row, m_slot.firstName, given);
            m_grid.setValue(row, m_slot.lastName, surname);
            // First name, surname and key, parted by single spaces, so that two members of the
            // same name still differ in this cell.
            m_grid.setValue(row, m_slot.names,
                            QString(given % u' ' % surname % u' ' % m_grid.text(row, m_slot.key)));
        });
        int filter = 0;
        step([&] {
            // The match is judged on the row in the grid, so this step comes after those that
            // write the number and the names.
            if (matches(row)) {
                filter = kMatch;
                ++m_totals.matchCount;
            }
            m_grid.setFilterValue(row, filter);
        });
        step([&] {
            const bool active = m_rs.boolValue(m_field.active);
            m_grid.cell(row, m_slot.active).setCheck(active ? Qt::Checked : Qt::Unchecked);
            if (active) {
                ++m_totals.activeCount;
                // Debts are negative balances, so subtracting one raises the total: -25 adds 25 to
                // totalOwing. A balance of zero or above adds nothing, and an inactive member's
                // debt is left out of both totals.
                if (balance < zero) {
                    m_totals.totalOwing -= balance;
                    if (filter == kMatch)
                        m_totals.matchOwing -= balance;
                }
            } else {
                m_grid.setFilterValue(row, filter + kInactive);
            }
        });
        step([&] {
            // A zero balance is stored as an empty text, which owedOnRow later reads as nothing
            // owed.
            m_grid.setValue(row, m_slot.balance,
                            balance.isZero() ? QVariant(QStringLiteral(""))
                                             : QVariant::fromValue(balance));
        });
        step([&] {
            // The picture shows when there is credit and the payments without it fall short of the
            // purchases. Payments of 100 with a credit of 30 leave 70: purchases of 80 show it,
            // purchases of 60 do not.
            const Db::Currency credit = m_rs.currencyValue(m_field.currentCredit);
            m_looks.of(m_slot.balance).picture =
                credit > zero && totalPay - credit < totalBuy ? m_icons.money : QIcon();
        });
        step([&] { setrowalert(m_looks.of(m_slot.balance), balance < zero); });
        step([&] {
            const bool open = openOrders > 0;
            m_grid.setValue(row, m_slot.orders,
                            open ? QVariant(qint32(openOrders)) : QVariant(QStringLiteral("")));
            setrowalert(m_looks.of(m_slot.orders), open);
        });
        step([&] {
            // A row written again drops an alert its contracts no longer raise.
            GridStyle& orders = m_looks.of(m_slot.orders);
            // A value in the needsaction cell means that an earlier fill put the contracts picture
            // here. Without one there is nothing to take off, and the look stays untouched.
            if (m_rs.boolValue(m_field.needsAction)) {
                orders.picture = m_icons.contracts;
                orders.pictureAlignment = alignmentOf(8);
                m_grid.setValue(row, m_slot.needsAction, MemberColumn::kOrders);
            } else if (m_grid.hasValue(row, m_slot.needsAction)) {
                orders.picture = QIcon();
                m_grid.clearValue(row, m_slot.needsAction);
            }
        });
        step([&] {
            // The row only gets the mark that its children are still to be loaded and is
            // collapsed, also when it is written again; no children are read here.
            if (m_rs.longValue(m_field.howMany) > 0) {
                m_grid.setChildState(row, Grid::ChildrenToLoad);
                m_grid.setExpanded(row, false);
            }
        });
    }

    void writeGrade(int row)
    {
        if (!m_rs.isNull(m_field.grade)) {
            // Set for a grade in any art, before the art is compared.
            m_skipFailures = true;
            if (m_rs.textOr(m_field.artk, QString()).compare(m_how.artk, Qt::CaseInsensitive) ==
                0) {
                step([&] {
                    m_belts.show(m_grid, row, kBelt, m_rs.textOr(m_field.beltKey, QString()));
                });
                step([&] { m_grid.setValue(row, m_slot.grade, m_rs.value(m_field.grade)); });
                step([&] { m_grid.setValue(row, m_slot.level, m_rs.value(m_field.level)); });
                step([&] { m_grid.setValue(row, m_slot.beltKey, m_rs.value(m_field.beltKey)); });
                step([&] {
                    m_grid.setValue(row, m_slot.gradeDate, dateOrNull(m_rs, m_field.gradeDate));
                });
                step([&] {
                    // A rating that fell below the lowest goes from a row written again.
                    if (m_rs.isNull(m_field.ratingName)) {
                        if (m_grid.hasValue(row, m_slot.rating))
                            m_grid.clearValue(row, m_slot.rating);
                        return;
                    }
                    m_grid.setValue(row, m_slot.rating, m_rs.value(m_field.ratingName));
                    // Looks of a member's row are committed before its grades are written, so the
                    // colour goes straight to the cell's own style.
                    m_grid.cell(row, m_slot.rating).style().textColour =
                        colourFromNumber(m_rs.longValue(m_field.ratingFont));
                });
                return;
            }
        }
        step([&] {
            // Reached by records without a grade or of another art; -1 stands for no grade in the
            // list's art. Testing for a value first makes the order of records unimportant: a
            // grade written earlier is kept when another art follows, and a -1 written earlier is
            // overwritten when the list's art comes later.
            if (!m_grid.hasValue(row, m_slot.grade)) {
                m_grid.setValue(row, m_slot.grade, -1);
                m_grid.setValue(row, m_slot.level, -1);
            }
        });
    }

    // Update mode: the broadcast members the query no longer returns leave the list. A row the
    // fill wrote stays, whatever the letter case of the key the broadcast named.
    void removeRowsNotReturned()
    {
        const QStringList left = removed();
        for (const QString& k : left) {
            const int row = listedRow(k);
            if (row < 0 || m_written.contains(m_grid.rowId(row)))
                continue;
            // The share has to be taken out while the row's cells can still be read, and the map
            // loses its entry so that no later lookup meets the id of a removed row.
            takeOutShare(row);
            m_rowIds.remove(k.toCaseFolded());
            m_grid.removeRow(row);
        }
    }

    // Fetched once for the filler, so that cells with the same mark hold copies of one icon and
    // can share a style.
    struct Icons
    {
        QIcon promote = IconTheme::icon(QStringLiteral("promoteicon"));
        QIcon money = IconTheme::icon(QStringLiteral("money"));
        QIcon contracts = IconTheme::icon(QStringLiteral("contracts"));
    };

    Grid& m_grid;
    Db::Recordset& m_rs;
    const MemberListFill& m_how;
    MemberListTotals& m_totals;
    const bool m_search;
    const MemberListFields m_field;
    const MemberListSlots m_slot;
    MemberRowLooks m_looks;
    const Icons m_icons;
    ListCode::BeltLabels m_belts;
    bool m_skipFailures = false;
    QHash<QString, int> m_ownRowIds;
    QHash<QString, int>& m_rowIds; // case-folded member key -> row id
    QSet<int> m_written;           // row ids of the rows this fill wrote
    QStringList m_removed;         // with named members: those not found yet
};

} // namespace

// Builds the map a caller can pass as rowIds, with keys folded as listedRow looks them up; an
// update that gets it skips mapRows. Of two rows with the same key, the later one stays in the
// map.
QHash<QString, int> memberRowIds(const Grid& grid)
{
    QHash<QString, int> rowIds;
    for (int i = 0; i < grid.topRowCount(); ++i) {
        const int row = grid.topRow(i);
        if (grid.text(row, kIs) == u"Student")
            rowIds.insert(grid.text(row, kKey).toCaseFolded(), grid.rowId(row));
    }
    return rowIds;
}

Db::Currency owedOnRow(const Grid& grid, int row)
{
    // An empty balance cell is a balance of 0.
    const QVariant balance = grid.value(row, kBalance);
    if (balance.typeId() == QMetaType::QString)
        return {};
    const auto amount = Db::Currency::fromVariant(balance);
    // Gives the debt as a positive amount: -25 becomes 25, while a credit, a zero or a value that
    // is no amount gives zero.
    return amount && *amount < Db::Currency() ? -*amount : Db::Currency();
}

void memberlist_fill(Grid& grid, Db::Recordset& members, const MemberListFill& how,
                     MemberListTotals& totals)
{
    MemberListFiller(grid, members, how, totals).run();
}

std::unique_ptr<Db::Recordset> openMemberList(Db::Connection& conn, const QString& location)
{
    if (location.isEmpty())
        return conn.openRecordset(QStringLiteral("select * from app_memberlist"));
    return conn.openRecordset(QStringLiteral("select * from app_memberlist where Dojang=?"),
                              {location});
}

std::unique_ptr<Db::Recordset> openBroadcastMembers(Db::Connection& conn, const QString& location)
{
    // The broadcast quotes every key of its in-list itself.
    const QString keylist = Members::studentUpdater().keylist();
    // Without keys the condition becomes "in (null)", which is valid SQL and true for no record,
    // so the result is empty.
    QString sql = QStringLiteral("select * from app_memberlist where k in (%1)")
                      .arg(keylist.isEmpty() ? QStringLiteral("null") : keylist);
    if (location.isEmpty())
        return conn.openRecordset(sql);
    return conn.openRecordset(sql + QStringLiteral(" and Dojang=?"), {location});
}

std::unique_ptr<Db::Recordset> openMembers(Db::Connection& conn, const QStringList& keys,
                                           const QString& location)
{
    QStringList marks;
    QVariantList params;
    // One mark and one parameter for each key: three keys give "in (?,?,?)". The location's mark
    // comes after them, so its parameter is added last.
    for (const QString& k : keys) {
        marks << QStringLiteral("?");
        params << k;
    }
    QString sql = QStringLiteral("select * from app_memberlist where k in (%1)")
                      .arg(marks.isEmpty() ? QStringLiteral("null") : marks.join(QLatin1Char(',')));
    if (!location.isEmpty()) {
        sql += QStringLiteral(" and Dojang=?");
        params << location;
    }
    return conn.openRecordset(sql, params);
}

QStringList memberKeysAfter(Db::Connection& conn, const QString& location, const QString& after,
                            int count, bool activeOnly)
{
    // Reads one page in the order of k: the last key of a page, passed as the next call's "after",
    // continues the list without repeating a key, and fewer keys than count mean that the end was
    // reached.
    QVariantList params{after};
    QString sql = QStringLiteral("SELECT k FROM Members WHERE k > ?");
    if (activeOnly)
        sql += QStringLiteral(" AND active <> 0");
    if (!location.isEmpty()) {
        sql += QStringLiteral(" AND dojang = ?");
        params << location;
    }
    // The parameters follow the order of the marks in the finished text: the key, then the
    // location if there is one, then the limit.
    params << count;
    const auto keys = conn.openNative(sql + QStringLiteral(" ORDER BY k LIMIT ?"), params);
    QStringList found;
    for (; !keys->eof(); keys->moveNext())
        found << keys->value(0).toString();
    return found;
}

} // namespace ListCode
