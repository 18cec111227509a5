// A bar on a fixed day with a 24-hour clock without leading zeros, and helpers that speak in
// minutes of that day.
#pragma once

#include "controls/spanbar/Spanbar.h"
#include "controls/spanbar/SpanbarScale.h"
#include "controls/spanbar/SpanbarTestAccess.h"

#include <QCoreApplication>
#include <QDate>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup. QString lives in the global namespace, so
// this function must stay there too, or failures would no longer show the text in quotes.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// Only the leading zero differs from a default style, so eight o'clock reads 8:00 and not 08:00.
inline SpanbarTimeStyle clock24NoZero()
{
    SpanbarTimeStyle style;
    style.leadingZero = false;
    return style;
}

class SpanbarFixture : public ::testing::Test
{
protected:
    static QDate barDay() { return QDate(2024, 11, 15); }

    // A bar of the given height; multiple turns MultiplySelection on and empties it.
    std::unique_ptr<Spanbar> makeBar(int height = 750, bool multiple = true,
                                     const SpanbarTimeStyle& style = clock24NoZero())
    {
        auto bar = std::make_unique<Spanbar>(barDay(), style);
        SpanbarTestAccess::setSize(*bar, 160, height);
        if (multiple) {
            // A new bar already holds 08:00-17:00, and turning several intervals on keeps it, so
            // the list is emptied afterwards. With multiple false the bar is returned with that
            // default interval in it.
            bar->setMultiplySelection(true);
            SpanbarTestAccess::ResetIntervals(*bar);
        }
        return bar;
    }

    // Mouse and keys sent straight to the bar, as the window system hands them on; without x
    // the pointer is in the middle of the interval column.
    static void press(Spanbar& bar, int y, std::optional<int> x = {})
    {
        // A press names the left button twice: as the cause of the event and among the buttons now
        // held.
        mouse(bar, QEvent::MouseButtonPress, y, x, Qt::LeftButton, Qt::LeftButton);
    }
    static void drag(Spanbar& bar, int y, std::optional<int> x = {})
    {
        // A move has no causing button; the held left button alone tells a drag from a hover.
        mouse(bar, QEvent::MouseMove, y, x, Qt::NoButton, Qt::LeftButton);
    }
    static void hover(Spanbar& bar, int y, std::optional<int> x = {})
    {
        mouse(bar, QEvent::MouseMove, y, x, Qt::NoButton, Qt::NoButton);
    }
    static void release(Spanbar& bar, int y, std::optional<int> x = {})
    {
        // The left button causes the release but is no longer among the held ones, the reverse of
        // a drag.
        mouse(bar, QEvent::MouseButtonRelease, y, x, Qt::LeftButton, Qt::NoButton);
    }
    static void key(Spanbar& bar, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack and the bar has reacted when key() returns. Only the press is sent, with no
        // ShortcutOverride before it and no release after.
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(&bar, &event);
    }
    static int yOf(const Spanbar& bar, int hour, int minute = 0)
    {
        // The bar's own scale does the conversion, so tests can name times and stay right at any
        // bar height.
        return SpanbarTestAccess::scale(bar).TimeToY(at(hour, minute));
    }

    // Every event of the bar in the order it came, as "name(arguments)".
    static void logEvents(Spanbar& bar, QStringList& log)
    {
        // A time on another date gets a plus sign. The midnight that ends the day therefore logs
        // as +00:00 and can't be mistaken for its start, 00:00.
        const auto time = [](const QDateTime& t) {
            return t.date() == barDay() ? t.toString(QStringLiteral("HH:mm"))
                                        : t.toString(QStringLiteral("+HH:mm"));
        };
        QObject::connect(
            &bar, &Spanbar::OnAddInterval, &bar,
            [&log, time](short i, const QDateTime& from, const QDateTime& to) {
                // arg(i) fills %1, then the two-string arg fills %2 and %3 in one step. The log is
                // held by reference and must still exist whenever the bar fires.
                log << QStringLiteral("add(%1,%2,%3)").arg(i).arg(time(from), time(to));
            });
        QObject::connect(&bar, &Spanbar::OnRemoveInterval, &bar,
                         [&log, time](const QDateTime& from, const QDateTime& to) {
                             log << QStringLiteral("remove(%1,%2)").arg(time(from), time(to));
                         });
        QObject::connect(
            &bar, &Spanbar::OnChangeInterval, &bar,
            [&log, time](short i, const QDateTime& from, const QDateTime& to) {
                log << QStringLiteral("change(%1,%2,%3)").arg(i).arg(time(from), time(to));
            });
        QObject::connect(&bar, &Spanbar::OnSelectionChanged, &bar,
                         [&log](short i) { log << QStringLiteral("select(%1)").arg(i); });
    }

    // The bar's intervals as "HH:mm-HH:mm" (a next-day end as +HH:mm), in list order.
    static QStringList intervalsOf(Spanbar& bar)
    {
        QStringList texts;
        const SpanbarIntervalList& list = SpanbarTestAccess::intervals(bar);
        for (int i = 0; i < list.count(); ++i) {
            const CSpanbarInterval& interval = *list.at(i);
            // Just the end is checked for the next day: 23:00 to at(25) gives "23:00-+01:00",
            // where the minus is the separator and the plus the day mark.
            texts << interval.start.toString(QStringLiteral("HH:mm")) + QLatin1Char('-') +
                         (interval.end.date() == barDay() ? QString() : QStringLiteral("+")) +
                         interval.end.toString(QStringLiteral("HH:mm"));
        }
        return texts;
    }

    static QDateTime at(int hour, int minute = 0, int second = 0)
    {
        // Seconds are added to midnight because QTime can't hold hour 24 or more: at(24) is 00:00
        // on the next day and at(25) is 01:00. In UTC no clock change can shift the result.
        return QDateTime(barDay(), QTime(0, 0), Qt::UTC)
            .addSecs(hour * 3600 + minute * 60 + second);
    }

private:
    static void mouse(Spanbar& bar, QEvent::Type type, int y, std::optional<int> x,
                      Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        const SpanbarScale& scale = SpanbarTestAccess::scale(bar);
        // The middle of the interval column is taken from the scale, so it follows the bar's
        // layout. A test passes x only when it aims at another place.
        const QPointF point(x.value_or((scale.columnLeft() + scale.columnRight()) / 2), y);
        QMouseEvent event(type, point, bar.mapToGlobal(point), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&bar, &event);
    }
};
