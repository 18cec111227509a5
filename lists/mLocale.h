// The user's date conventions, read once after login: the short date format, the order of
// day, month and year, the separator, and the program's display format for dates, which
// always spells the month out so that day and month cannot be confused.
#pragma once

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>

namespace mLocale {

// The locale items localeInfo reads, by number.
inline constexpr int LOCALE_SDATE = 29;      // date separator
inline constexpr int LOCALE_SSHORTDATE = 31; // short date format
inline constexpr int LOCALE_IDATE = 33;      // 0 month-day-year, 1 day-month-year, 2 year-month-day

// The text of one locale item; empty for an item the locale has no text for.
QString localeInfo(const QLocale& locale, int item);

// Reads the user's default locale (or the one given) and derives the date format.
void initLocale();
void initLocale(const QLocale& locale);
// Order 0, 1 and 2 give the date order and display format; any other order changes nothing.
void setDateFormat();

const QString& gShortDate();
int gLocaleOrder();
void setLocaleOrder(int order);
int gDateOrder();
const QString& gDateFormat(); // "mmm d yyyy", "d mmm yyyy" or "yyyy mmm d"
const QString& gDateSep();

// Back to the state before initLocale (orders 0, texts empty).
void reset();

// A date in the display format, with the month names of the locale read.
QString formatDate(const QDate& date);
// The display format as a Qt date pattern ("MMM d yyyy").
QString displayPattern();
// The pattern of date-entry controls: two-digit day and month, four-digit year, in the date
// order, with the locale's separator.
QString entryPattern();

} // namespace mLocale
