// The base fixture: each test gets the fresh home folder of its run (TestIsolation), the clock
// fixed at 2024-11-15 14:30:00, a dialog recorder that answers instead of the user, and a
// session ended before and after it.
#pragma once

#include "core/RecordingDialogs.h"
#include "platform/db/Connection.h"

#include <QDateTime>
#include <QLocale>
#include <QPoint>
#include <QRect>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>

// Failure messages show QString values as text rather than as bytes, and places as numbers.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QPoint& point, std::ostream* os)
{
    *os << '(' << point.x() << ", " << point.y() << ')';
}
inline void PrintTo(const QRect& rect, std::ostream* os)
{
    *os << '(' << rect.x() << ", " << rect.y() << ' ' << rect.width() << 'x' << rect.height()
        << ')';
}

class TalvoraTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString homePath() const { return m_home; }
    QString homeFile(const QString& name) const;

    // An empty database file in the home folder, opened on first use.
    Db::Connection& db();

    // Makes `locale` the default until the end of the test, which puts the earlier one back.
    void useLocale(const QLocale& locale);

    // Deletes every window still open, for fixtures whose tests open windows through the
    // program's openers and stand-ins; any other window a test leaves fails it.
    static void closeOpenWindows();

    static QDateTime fixedNow(); // 2024-11-15 14:30:00, serial 45611.6041667

    QString m_home;
    std::unique_ptr<Dialogs::RecordingDialogs> m_dialogs;
    std::unique_ptr<Db::Connection> m_db;

    Dialogs::RecordingDialogs& dialogs() { return *m_dialogs; }

private:
    std::optional<QLocale> m_previousLocale;
};
