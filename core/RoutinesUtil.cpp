/*
 * Helpers for blank-trimmed text, remembered postcodes, ages, scanner input and times of day. They
 * keep no state of their own: wedgekey and takeline collect input over several calls in buffers
 * that the caller owns and must pass again each time. The others finish their work in one call.
 */
#include "core/RoutinesUtil.h"

#include "core/DBCalls.h"
#include "core/RunTimeError.h"
#include "platform/base/Clock.h"
#include "platform/db/Connection.h"

namespace Routines {

namespace {

// Only spaces count as blank, so a lone tab is taken as text.
bool blankOrNull(const QVariant& value)
{
    return value.isNull() || trimBlanks(value.toString()).isEmpty();
}

} // namespace

QString trimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == u' ')
        ++first;
    while (last > first && text.at(last - 1) == u' ')
        --last;
    return text.mid(first, last - first);
}

void savepostcode(Db::Connection& conn, const QVariant& suburb, const QVariant& state,
                  const QVariant& country, const QVariant& postcode)
{
    // All four parts are needed; with one of them blank nothing is stored.
    if (blankOrNull(suburb) || blankOrNull(state) || blankOrNull(country) || blankOrNull(postcode))
        return;
    const QString b = trimBlanks(suburb.toString());
    const QString s = trimBlanks(state.toString());
    const QString c = trimBlanks(country.toString());
    const QString p = trimBlanks(postcode.toString());
    // Country, state and suburb identify the entry and the postcode is what changes. The insert
    // follows only when no row matched, so saving the same place again does not add a second row.
    // The two statements bind their values in different orders.
    const qint64 changed = conn.execute(
        QStringLiteral("update postcodes set postcode=? where country=? and state=? and suburb=?"),
        {p, c, s, b});
    if (changed == 0) {
        conn.execute(
            QStringLiteral(
                "insert into postcodes (suburb,state,postcode,country) values(?, ?, ?, ?)"),
            {b, s, p, c});
    }
}

void savepostcode(const QVariant& suburb, const QVariant& state, const QVariant& country,
                  const QVariant& postcode)
{
    savepostcode(DBCalls::gConn(), suburb, state, country, postcode);
}

void agefrom(const QVariant& birthDate, int& years, int& months, int& days)
{
    if (birthDate.isNull())
        throw RunTimeError(94, QStringLiteral("No age can be worked out without a birth date."));
    QDateTime birth = birthDate.toDateTime();
    // A value that does not convert to a moment is tried as a plain date at midnight before it is
    // rejected.
    if (!birth.isValid())
        birth = QDateTime(birthDate.toDate(), QTime(0, 0));
    if (!birth.isValid())
        throw RunTimeError(13, QStringLiteral("No age can be worked out: the birth date is not a "
                                              "date. Correct the birth date."));
    // A birth in the future leaves the three results untouched, so the caller must set them
    // beforehand.
    if (birth > Clock::now())
        return;
    const QDate today = Clock::today();
    const QDate born = birth.date();
    int y = today.year() - born.year();
    int m = today.month() - born.month();
    int d = today.day() - born.day();
    // A borrowed month counts as 30 days whatever its length. Born on 20 March 2000, on 5 May
    // 2024: 24 years, 2 months, -15 days becomes 24 years, 1 month, 15 days. The lowest
    // difference, 1 - 31, ends at 0.
    if (d < 0) {
        d += 30;
        --m;
    }
    // Must follow the day step, which can itself take the months from 0 to -1; that becomes 11
    // months and one year less.
    if (m < 0) {
        m += 12;
        --y;
    }
    years = y;
    months = m;
    days = d;
}

QString noapostrophes(QString& text)
{
    // Changes the caller's text as well as returning it. Line feeds stay.
    text.replace(u'\'', u'`');
    text.remove(u'\r');
    return text;
}

QString wedgekey(int keyCode, QString& buffer)
{
    // Code 13 hands over the collected text, 8 drops its last character and 27 discards it. An
    // empty result means that no code is complete yet.
    switch (keyCode) {
    case 13: {
        if (buffer.isEmpty())
            return {};
        // A copy, because the buffer is cleared for the next code before the text is returned.
        QString code = buffer;
        buffer.clear();
        return noapostrophes(code);
    }
    case 8:
        if (!buffer.isEmpty())
            buffer.chop(1);
        return {};
    case 27:
        buffer.clear();
        return {};
    default:
        // A member number or a scanned code holds printable characters only: a stray Tab or
        // control key would make the next code unknown.
        if (keyCode > 0 && keyCode <= 0xFFFF && QChar(char16_t(keyCode)).isPrint())
            buffer.append(QChar(char16_t(keyCode)));
        return {};
    }
}

QString takeline(QString& data, QString& carry)
{
    // With "12" and then "3\r45" as data, the first call returns nothing and carries "12"; the
    // second returns "123" and leaves "45" in data for the next call. A blank line gives an empty
    // result too.
    const qsizetype cr = data.indexOf(u'\r');
    if (cr < 0) {
        carry += data;
        data.clear();
        return {};
    }
    QString line = carry + data.left(cr);
    data.remove(0, cr + 1);
    carry.clear();
    return line;
}

QTime minutestotime(qint64 minutes)
{
    // Hours round down and minutes keep their sign (Int and Mod), so -20 is -1 h -20 min:
    // 22:40, the result the schedule windows rely on. Only the time of day is kept.
    qint64 hours = minutes / 60;
    // C++ division rounds towards zero, so -20 / 60 is 0 and has to be lowered to -1.
    if (minutes % 60 < 0)
        --hours;
    const qint64 total = hours * 60 + minutes % 60;
    // The remainder of a negative total is negative, hence the added day: -80 becomes 1360, which
    // is 22:40. The second remainder brings totals that were not negative back below 1440.
    const qint64 ofDay = ((total % 1440) + 1440) % 1440;
    return QTime(int(ofDay / 60), int(ofDay % 60), 0);
}

int timetominutes(const QTime& time)
{
    // Seconds are dropped. An invalid time gives -61, as Qt reports -1 for both its parts.
    return time.hour() * 60 + time.minute();
}

int timetominutes(const QDateTime& moment)
{
    return timetominutes(moment.time());
}

} // namespace Routines
