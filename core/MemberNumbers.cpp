// Membership numbers from the one row of [member generation].
#include "core/MemberNumbers.h"

#include "core/DBCalls.h"
#include "core/Session.h"
#include "platform/base/Clock.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/db/DbError.h"
#include "platform/db/JetFormat.h"
#include "platform/db/Recordset.h"

#include <QSet>
#include <optional>

namespace {

// The latest proposal of this login.
struct Proposal
{
    qint64 nextSeq = 0;
    QDateTime lastNumDate;
};

Proposal& proposal()
{
    return Session::current().part<Proposal>();
}

struct Generation
{
    QString pattern;
    QString sequenceFormat;
    QString dateFormat;
    qint64 sequenceNext = 0;
    QDateTime last;
    bool cycle = false;
};

bool isTrue(const QVariant& v)
{
    return !v.isNull() && v.toDouble() != 0.0;
}

// The settings of the first row when numbering is on and complete; nothing when it is off or a
// value is missing.
std::optional<Generation> readGeneration(Db::Connection& conn)
{
    const auto rs = conn.openNative(QStringLiteral("SELECT * FROM [member generation]"));
    if (rs->eof() || !isTrue(rs->value(QStringLiteral("use"))))
        return std::nullopt;
    for (const char* column :
         {"sequence next", "last", "pattern", "sequence format", "date format"}) {
        if (rs->isNull(QLatin1String(column)))
            return std::nullopt;
    }
    Generation g;
    g.sequenceNext = rs->longValue(QStringLiteral("sequence next"));
    g.last = Db::fromSerial(rs->doubleValue(QStringLiteral("last")));
    g.cycle = isTrue(rs->value(QStringLiteral("sequence cycle")));
    g.pattern = rs->value(QStringLiteral("pattern")).toString();
    g.sequenceFormat = rs->value(QStringLiteral("sequence format")).toString();
    g.dateFormat = rs->value(QStringLiteral("date format")).toString();
    return g;
}

// The moment is bound as a date serial, so the stored date never depends on the locale.
void moveSequenceOn(Db::Connection& conn)
{
    conn.execNative(QStringLiteral("UPDATE [member generation] SET [sequence next]=?1, [last]=?2"),
                    {proposal().nextSeq + 1, proposal().lastNumDate});
}

// A number as staff read it: blanks around it, letter case and the leading zeros of its figures
// make no difference, so "0017", "17 " and "17" are one number and "m-017" is "M-17".
QString readAs(const QString& number)
{
    const QString text = number.trimmed().toCaseFolded();
    QString read;
    read.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (!text[i].isDigit()) {
            read += text[i++];
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && text[end].isDigit())
            ++end;
        while (i < end - 1 && text[i] == QLatin1Char('0'))
            ++i;
        read += QStringView(text).mid(i, end - i);
        i = end;
    }
    return read;
}

// The numbers of every member, active or not, as staff read them.
QSet<QString> numbersInUse(Db::Connection& conn)
{
    QSet<QString> taken;
    const auto rs = conn.openNative(QStringLiteral(
        "SELECT [membership number] FROM members WHERE [membership number] IS NOT NULL"));
    for (; !rs->eof(); rs->moveNext())
        taken.insert(readAs(rs->value(0).toString()));
    return taken;
}

} // namespace

namespace Routines {

qint64 gNextSeq()
{
    return proposal().nextSeq;
}

QDateTime gLastNumDate()
{
    return proposal().lastNumDate;
}

QString formatmembernumber(const QString& pattern, qint64 sequence, const QString& sequenceFormat,
                           const QString& dateFormat)
{
    try {
        QString text = pattern;
        text.replace(QLatin1String("%date"), Db::jetFormat(Clock::now(), dateFormat).toString());
        text.replace(QLatin1String("%num"),
                     Db::jetFormat(QVariant::fromValue(sequence), sequenceFormat).toString());
        return text;
    } catch (const Db::DbError& e) {
        qCWarning(lcMembers)
            << "member numbers: the pattern's date or number format cannot be used:" << e.message();
        return {};
    }
}

namespace {

// The proposal; `why` gets the reason when a read or write of the settings failed.
QString propose(Db::Connection& conn, QString& why)
{
    // Every number tried is a different taken number, so the loop ends within the number of
    // members; a number tried twice means the sequence no longer changes it.
    QSet<QString> tried;
    std::optional<QSet<QString>> taken;
    for (;;) {
        QString candidate;
        Generation g;
        try {
            const std::optional<Generation> read = readGeneration(conn);
            if (!read)
                return {};
            g = *read;
            Proposal& p = proposal();
            p.nextSeq = g.sequenceNext;
            p.lastNumDate = Clock::now();
            if (g.cycle && p.lastNumDate.date().year() != g.last.date().year())
                p.nextSeq = 1;
            candidate = formatmembernumber(g.pattern, p.nextSeq, g.sequenceFormat, g.dateFormat);
        } catch (const Db::DbError& e) {
            qCWarning(lcMembers) << "member numbers: the settings cannot be read, no number is"
                                    " proposed:"
                                 << e.message();
            why = e.message();
            return {};
        }
        if (candidate.isEmpty())
            return {};

        try {
            if (!taken)
                taken = numbersInUse(conn);
            if (!taken->contains(readAs(candidate)))
                return candidate;
            // A pattern without "%num" gives the same taken number for every sequence value:
            // moving the sequence on could never free it.
            const QString following = formatmembernumber(g.pattern, proposal().nextSeq + 1,
                                                         g.sequenceFormat, g.dateFormat);
            if (following == candidate || tried.contains(candidate))
                return {};
            tried.insert(candidate);
            moveSequenceOn(conn);
        } catch (const Db::DbError& e) {
            qCWarning(lcMembers) << "member numbers: looking past a number in use failed:"
                                 << e.message();
            why = e.message();
            return candidate;
        }
    }
}

} // namespace

QString nextmembernumber(Db::Connection& conn)
{
    QString why;
    return propose(conn, why);
}

QString commitmembernumber(const QString& number, Db::Connection& conn)
{
    if (number.isEmpty())
        return {};
    QString why;
    if (propose(conn, why) != number)
        return why;
    try {
        moveSequenceOn(conn);
    } catch (const Db::DbError& e) {
        // The member is saved; the next proposal finds this number taken and moves past it.
        qCWarning(lcMembers) << "member numbers: moving the sequence on failed:" << e.message();
        return e.message();
    }
    return {};
}

QString nextmembernumber()
{
    return nextmembernumber(DBCalls::gConn());
}

QString commitmembernumber(const QString& number)
{
    return commitmembernumber(number, DBCalls::gConn());
}

} // namespace Routines
