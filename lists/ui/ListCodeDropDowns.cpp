/*
 * Fills drop-down lists from the database and shows belts in grid cells. The list fillers share
 * one path: startList empties the list, fillFrom runs the statement, and addItem adds an entry for
 * each record. Belt cells try a stored picture first and fall back to a name and colour read from
 * the belts table. A BeltLabels object remembers what it has read, so one object should serve a
 * whole fill.
 */
#include "lists/ui/ListCodeDropDowns.h"

#include "core/DBCalls.h"
#include "core/ui/DataLinksCombos.h"
#include "lists/mLocale.h"
#include "lists/ui/ListCodeColours.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/ValueText.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridStyle.h"

#include <QGuiApplication>
#include <QScreen>

namespace ListCode {
namespace {

// Every filler starts the same way: a list no taller than the screen, emptied.
void startList(GridDropDownList& list)
{
    list.setHeightPixels(screenHeightPixels());
    list.clear();
}

// Items take the list's background colour, so a drop-down reads as part of its grid.
void addItem(Grid& grid, GridDropDownList& list, const QString& key, const QIcon& picture,
             const QString& text)
{
    GridDropDownList::Item& item = list.addItem(key, picture, text);
    item.backColour = grid.backColour();
}

// Reads the statement's rows through the program's connection, one item per row.
template <typename AddRow>
void fillFrom(const QString& sql, const QVariantList& params, AddRow addRow)
{
    // A newly opened recordset stands on its first row, so no moveFirst is needed, and no rows
    // simply means no items. The unique_ptr releases it when the loop is done.
    std::unique_ptr<Db::Recordset> rs = DBCalls::gConn().openRecordset(sql, params);
    for (; !rs->eof(); rs->moveNext())
        addRow(*rs);
}

} // namespace

void fillBeltList(Grid& grid, GridDropDownList& list, const QString& artKey)
{
    startList(list);
    fillFrom(QStringLiteral("select * from belts where art=? order by [level]"), {artKey},
             [&](const Db::Recordset& rs) {
                 const QVariant key = rs.value(QStringLiteral("k"));
                 // A Null key gets no picture at all; passing it to beltPicture would bring up the
                 // "missing" one.
                 const QIcon picture = key.isNull() ? QIcon() : beltPicture(Db::valueText(key));
                 addItem(grid, list, Db::valueText(key), picture,
                         Db::valueText(rs.value(QStringLiteral("Description"))));
             });
}

void fillDojangList(Grid& grid, GridDropDownList& list)
{
    startList(list);
    // The blank item has an empty key and is added before the query runs, which keeps it at the
    // top whatever the order of the rows.
    addItem(grid, list, QString(), QIcon(), QString());
    fillFrom(QStringLiteral("select * from dojangs order by [dojang]"), {},
             [&](const Db::Recordset& rs) {
                 addItem(grid, list, Db::valueText(rs.value(QStringLiteral("k"))), QIcon(),
                         Db::valueText(rs.value(QStringLiteral("Dojang"))));
             });
}

void fillGradingList(Grid& grid, GridDropDownList& list)
{
    startList(list);
    addItem(grid, list, QString(), QIcon(), QString());
    // The brackets are needed because the table and field names contain spaces. Ordering uses the
    // time too, although the item text shows only the date.
    fillFrom(QStringLiteral("select * from [grading calendar] order by [date and time]"), {},
             [&](const Db::Recordset& rs) {
                 addItem(grid, list, Db::valueText(rs.value(QStringLiteral("k"))), QIcon(),
                         gradingItemText(rs.dateValue(QStringLiteral("date and time")),
                                         rs.value(QStringLiteral("description")),
                                         rs.value(QStringLiteral("venue"))));
             });
}

QString gradingItemText(const QDateTime& dateAndTime, const QVariant& description,
                        const QVariant& venue)
{
    // An invalid date becomes empty text, while the separators stay: "Spring" at "Hall" without a
    // date reads " - Spring@Hall", and three empty parts leave " - @".
    const QString date =
        dateAndTime.isValid() ? mLocale::formatDate(dateAndTime.date()) : QString();
    return date + QStringLiteral(" - ") + Db::valueText(description) + QLatin1Char('@') +
           Db::valueText(venue);
}

int screenHeightPixels()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Qt returns no primary screen when none is connected; the height is 0 then.
    return screen ? screen->geometry().height() : 0;
}

QIcon storedPicture(const QString& imageKey)
{
    return DataLinks::storedIcon(imageKey);
}

QIcon beltPicture(const QString& beltKey)
{
    const QIcon own = storedPicture(beltKey);
    return own.isNull() ? storedPicture(QStringLiteral("missing")) : own;
}

void showBelt(Grid& grid, int row, const QString& columnKey, const QString& beltKey)
{
    // The temporary object forgets its labels after this one cell, so a belt without a picture
    // costs a query at each call. Fills of many rows should keep one BeltLabels instead.
    BeltLabels().show(grid, row, columnKey, beltKey);
}

const BeltLabels::Label& BeltLabels::labelOf(const QString& beltKey)
{
    // A belt already looked up is answered from the hash, even one that was not found, so a later
    // change in the table is not seen during this object's life.
    const auto known = m_labels.constFind(beltKey);
    if (known != m_labels.constEnd())
        return *known;
    Label label;
    const auto belt = DBCalls::gConn().openRecordset(
        QStringLiteral("select description, colour from belts where k = ?"), {beltKey});
    if (!belt->eof()) {
        label.found = true;
        label.name = belt->value(QStringLiteral("description"));
        // A Null colour leaves the optional empty, which keeps it apart from the number 0, a real
        // black.
        if (!belt->isNull(QStringLiteral("colour")))
            label.colour = colourFromNumber(belt->longValue(QStringLiteral("colour")));
    }
    // The reference points into the hash and another insert may move the entry, so the caller must
    // finish with it before asking for the next belt.
    return *m_labels.insert(beltKey, label);
}

void BeltLabels::show(Grid& grid, int row, const QString& columnKey, const QString& beltKey)
{
    GridStyle& look = grid.cell(row, columnKey).style();
    const QIcon own = storedPicture(beltKey);
    // These cases need no label: the belt has its own picture, there is no key to look up, or the
    // closed connection could not answer. beltPicture then supplies the belt's own picture or the
    // "missing" one.
    if (!own.isNull() || beltKey.isEmpty() || !DBCalls::gConn().isOpen()) {
        look.picture = beltPicture(beltKey);
        return;
    }
    const Label& label = labelOf(beltKey);
    if (!label.found) {
        look.picture = beltPicture(beltKey);
        return;
    }
    // An earlier picture is removed so that it does not stand beside the name.
    look.picture = QIcon();
    grid.setValue(row, columnKey, label.name);
    if (label.colour) {
        // The name on the belt's colour, in black or white as reads on it: a white belt's
        // name stays readable on a white list.
        const QColor colour = *label.colour;
        look.backColour = colour;
        // The weights add up to 1, so the result lies between 0 and 1. Yellow gives 0.299 + 0.587
        // = 0.886 and gets black text; pure blue gives 0.114 and gets white.
        const double luminance =
            0.299 * colour.redF() + 0.587 * colour.greenF() + 0.114 * colour.blueF();
        look.textColour = luminance > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
    }
}

} // namespace ListCode
