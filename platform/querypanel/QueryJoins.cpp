/*
 * Builds the text of a FROM clause by growing one set of joined tables. joinedTables() starts with
 * the first alias and, for each further alias not yet joined, asks shortestPath() for the steps
 * that lead to it. Each step becomes one join, whose word and condition come from the links
 * between its two tables. The link pointers passed around point into the model, which must stay
 * unchanged meanwhile.
 */
#include "platform/querypanel/QueryJoins.h"

#include "platform/db/SqlNames.h"
#include "platform/querypanel/Query.h"

#include <QHash>
#include <QSet>

namespace QueryPanel {
namespace {

// One step of a path: the table reached, the table it is reached from, and the links between
// the two (all of them: they join on each).
struct JoinStep
{
    QString alias;
    QString from;
    QList<const QueryLink*> links;
};

// Finds links stated in either direction, so a path can be walked against the way a link was
// written.
QList<const QueryLink*> linksBetween(const QueryModel& model, const QString& a, const QString& b)
{
    QList<const QueryLink*> found;
    for (const QueryLink& link : model.links) {
        if ((link.alias1 == a && link.alias2 == b) || (link.alias1 == b && link.alias2 == a))
            found << &link;
    }
    return found;
}

// Each neighbour is listed once, however many links lead to it, in the order of the model's links.
// That order decides between paths of equal length.
QStringList neighbours(const QueryModel& model, const QString& alias)
{
    QStringList found;
    for (const QueryLink& link : model.links) {
        const QString other = link.alias1 == alias   ? link.alias2
                              : link.alias2 == alias ? link.alias1
                                                     : QString();
        if (!other.isEmpty() && !found.contains(other))
            found << other;
    }
    return found;
}

// Breadth first from every table joined so far, so the path is the shortest from any of them.
QList<JoinStep> shortestPath(const QueryModel& model, const QStringList& joined,
                             const QString& target)
{
    // Each table found maps to the table it was found from. The tables already joined get no
    // entry, which is what ends the walk back below. The target must not be among them, or it
    // would count as unreachable.
    QHash<QString, QString> cameFrom;
    QStringList queue = joined;
    QSet<QString> seen(joined.begin(), joined.end());
    for (qsizetype i = 0; i < queue.size(); ++i) {
        // A copy, not a reference: the queue grows inside the loop and may move its items.
        const QString current = queue[i];
        if (current == target)
            break;
        for (const QString& next : neighbours(model, current)) {
            if (seen.contains(next))
                continue;
            seen.insert(next);
            cameFrom.insert(next, current);
            queue << next;
        }
    }
    if (!cameFrom.contains(target))
        throw QueryError(QStringLiteral("The table %1 cannot be joined to %2: no links lead there.")
                             .arg(target, joined.first()));
    QList<JoinStep> path;
    // Walks back from the target and prepends, so the steps come out in joining order. With A
    // joined and links A-B and B-C, target C gives B from A, then C from B.
    for (QString at = target; cameFrom.contains(at); at = cameFrom.value(at))
        path.prepend(JoinStep{at, cameFrom.value(at), linksBetween(model, cameFrom.value(at), at)});
    return path;
}

QString sideOf(const QueryLink& link, const QString& alias, const QString& field)
{
    return Db::jetName(alias) + QLatin1Char('.') +
           (link.quoteFields ? Db::bracketName(field) : field);
}

// Joins the pairs of all the links with AND. The sides stay as the link states them even when it
// is walked backwards, since an equality reads the same both ways.
QString joinCondition(const QList<const QueryLink*>& links)
{
    QStringList pairs;
    for (const QueryLink* link : links) {
        for (qsizetype i = 0; i < link->fields1.size() && i < link->fields2.size(); ++i) {
            pairs << sideOf(*link, link->alias1, link->fields1[i]) + QLatin1String(" = ") +
                         sideOf(*link, link->alias2, link->fields2[i]);
        }
    }
    return pairs.join(QLatin1String(" AND "));
}

// The join's word with the tables joined so far on its left: a link walked from its second
// table turns Left into Right and back.
QString joinWord(const JoinStep& step)
{
    // The first link sets the word for all links between the two tables. The list is not empty,
    // because a step comes from a neighbour that some link supplied. A Left link A-B walked from B
    // gives "RIGHT JOIN" before A.
    const QueryLink& link = *step.links.first();
    QString type = link.linkType;
    if (link.alias1 != step.from) {
        if (type == QLatin1String("Left"))
            type = QStringLiteral("Right");
        else if (type == QLatin1String("Right"))
            type = QStringLiteral("Left");
    }
    return type.toUpper() + QLatin1String(" JOIN");
}

const QueryTable& tableOf(const QueryModel& model, const QString& alias)
{
    const QueryTable* table = model.findTable(alias);
    if (!table)
        throw QueryError(QStringLiteral("The query model has no table %1.").arg(alias));
    return *table;
}

} // namespace

QString joinedTables(const QueryModel& model, const QStringList& aliases)
{
    if (aliases.isEmpty())
        return {};
    // Holds the tables already in the text, including those a path only passes through, so a later
    // alias that was met on the way is not joined twice.
    QStringList joined{aliases.first()};
    QString text = tableOf(model, aliases.first()).fromItem();
    for (const QString& alias : aliases) {
        if (joined.contains(alias))
            continue;
        for (const JoinStep& step : shortestPath(model, joined, alias)) {
            // What stands so far goes in brackets before the second and each later join: "A INNER
            // JOIN B ON ..." becomes "(A INNER JOIN B ON ...) INNER JOIN C ON ...".
            if (joined.size() > 1)
                text = QLatin1Char('(') + text + QLatin1Char(')');
            text += QLatin1Char(' ') + joinWord(step) + QLatin1Char(' ') +
                    tableOf(model, step.alias).fromItem() + QLatin1String(" ON ") +
                    joinCondition(step.links);
            joined << step.alias;
        }
    }
    return text;
}

} // namespace QueryPanel
