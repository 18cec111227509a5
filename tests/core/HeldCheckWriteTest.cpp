// A save made while the check of the whole file still holds its writes: the windows go on
// painting under a notice that says why the save waits; the save is stored once when the check
// passes, and refused with the check's message, the file untouched, when the check finds damage.
#include "core/ui/WriteWaitNotice.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "platform/db/WriteGate.h"
#include "tests/support/TalvoraTest.h"

#include <QApplication>
#include <QFile>
#include <QProgressDialog>
#include <QTimer>

namespace {

QByteArray bytesIn(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class HeldCheckWriteTest : public TalvoraTest
{
protected:
    void SetUp() override
    {
        TalvoraTest::SetUp();
        path = homeFile(QStringLiteral("school.kvd"));
        Db::Connection made;
        made.open(path);
        made.execScript(QStringLiteral("CREATE TABLE t (name TEXT); PRAGMA journal_mode=DELETE"));
    }

    // Saves one row in a transaction while the gate on the file decides after a while through
    // `decide`; counts the turns of the event loop and the notice shown meanwhile.
    QString saveWhile(Db::WriteGate& gate, const std::function<void(Db::WriteGate&)>& decide)
    {
        const WriteWaitNotice notice;
        Db::Connection conn;
        conn.open(path, false);
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            ++turns;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QProgressDialog*>(w); box && box->isVisible())
                    shown = box->labelText();
            }
        });
        ticker.start(5);
        QTimer::singleShot(300, [&] { decide(gate); });
        try {
            Db::Transaction tx(conn);
            conn.execNative(QStringLiteral("INSERT INTO t VALUES ('saved')"));
            tx.commit();
        } catch (const Db::DbError& e) {
            return e.message();
        }
        return {};
    }

    QString path;
    int turns = 0;
    QString shown;
};

TEST_F(HeldCheckWriteTest, ASaveWaitsPaintingAndIsStoredOnceWhenTheCheckPasses)
{
    Db::WriteGate gate(path);
    EXPECT_EQ(saveWhile(gate, [](Db::WriteGate& g) { g.open(); }), QString());
    EXPECT_GT(turns, 10);
    EXPECT_EQ(shown, WriteWaitNotice::text());
    Db::Connection look;
    look.openToLook(path);
    EXPECT_EQ(
        look.scalarNative(QStringLiteral("SELECT count(*) FROM t WHERE name = 'saved'")).toInt(),
        1);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QProgressDialog*>(w)) << "the notice stays";
}

TEST_F(HeldCheckWriteTest, ASaveWaitingWhenTheCheckFindsDamageIsRefusedWithItsMessage)
{
    const QByteArray before = bytesIn(path);
    Db::WriteGate gate(path);
    const QString why = QStringLiteral("The database is damaged: restore a copy.");
    EXPECT_EQ(saveWhile(gate, [&](Db::WriteGate& g) { g.shut(why); }), why);
    EXPECT_GT(turns, 10);
    EXPECT_EQ(shown, WriteWaitNotice::text());
    EXPECT_EQ(bytesIn(path), before);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
}

TEST_F(HeldCheckWriteTest, TheDamageMessageIsNotShownBehindTheNoticeThatTheCheckStillRuns)
{
    Db::WriteGate gate(path);
    bool noticeWhenTold = true;
    const auto noticeShown = [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QProgressDialog*>(w) && w->isVisible())
                return true;
        }
        return false;
    };
    EXPECT_FALSE(saveWhile(gate, [&](Db::WriteGate& g) {
                     ASSERT_TRUE(noticeShown());
                     // What the start does before it tells the damage, inside the wait.
                     WriteWaitNotice::hideShown();
                     noticeWhenTold = noticeShown();
                     g.shut(QStringLiteral("The database is damaged."));
                 }).isEmpty());
    EXPECT_FALSE(noticeWhenTold);
}

} // namespace
