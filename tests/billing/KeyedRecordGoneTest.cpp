// Records keyed by a column of their own name (contract types, payment options, requirements,
// periods of coverage): a save to one deleted or stamped deleted by another computer since it
// was read is refused, names the record and writes nothing.
#include "billing/ContractRequirement.h"
#include "billing/CoverageSave.h"
#include "billing/CoverageSchedule.h"
#include "billing/cBillOption.h"
#include "billing/cContract.h"
#include "core/RecordingDialogs.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "tests/billing/CoverageFixture.h"

#include <functional>

namespace {

class KeyedRecordGoneTest : public CoverageFixture
{
protected:
    // Every row of the tables these saves write, as text.
    QStringList everything()
    {
        // The fixture's own rows come first, then the four tables below. Sorting by the first
        // three columns keeps the text comparable between two readings.
        QStringList all = stored();
        all << rows(QStringLiteral("SELECT * FROM [Contract Type] ORDER BY 1, 2, 3"));
        all << rows(QStringLiteral("SELECT * FROM [contract type bill options] ORDER BY 1, 2, 3"));
        all << rows(QStringLiteral("SELECT * FROM [Contract Config] ORDER BY 1, 2, 3"));
        all << rows(QStringLiteral("SELECT * FROM [Contract Config Members] ORDER BY 1, 2, 3"));
        return all;
    }

    // Runs the statement on a second connection to the same file: another computer.
    void elsewhere(const QString& sql, const QVariantList& params)
    {
        // The connection lives for this one call, so the test's own connection does not take part
        // in the change.
        Db::Connection other;
        other.open(db().connectionString());
        other.execNative(sql, params);
    }
};

TEST_F(KeyedRecordGoneTest, ASaveToARecordGoneSinceItWasReadWritesNothingAndNamesIt)
{
    const School& s = school();
    db().execNative(QStringLiteral(
        "INSERT INTO [contract type bill options] (db, billoptionk, contracttypek, price) "
        "VALUES ('HQ', 'HQ.opt', 'HQ.type1', 100)"));
    // Only the table and key column are filled in by name; the key itself is bound when the
    // statement runs.
    const QString stamp = QStringLiteral("UPDATE %1 SET deleted = 45000 WHERE %2 = ?");

    cContract type;
    type.setContractk(QStringLiteral("HQ.type1"));
    // The refusal is expected to say "Adult training", so this unsaved new name must not turn up
    // in the message.
    type.description = QStringLiteral("Renamed here");
    cBillOption option;
    option.setBilloptionk(QStringLiteral("HQ.opt"));
    option.price = Db::Currency::fromDouble(150);
    std::optional<ContractRequirement::Requirement> requirement =
        ContractRequirement::load(s.adults);
    // Stops here if the requirement was not found, since the next line and the save dereference
    // it.
    ASSERT_TRUE(requirement);
    requirement->description = QStringLiteral("Renamed here");
    CoverageSchedule changed;
    ASSERT_TRUE(changed.load(s.monthly));
    // Exactly one period is expected, which makes the index 0 used from here on valid.
    ASSERT_EQ(changed.periods.size(), 1);
    changed.periods[0].enddate = QDate(2024, 12, 31);
    // Copied after the edit, so this schedule holds the same period with the same key and new end
    // date, and then also marks it deleted. One schedule tests changing a lost period, the other
    // deleting it.
    CoverageSchedule dropped = changed;
    dropped.periods[0].deleted = true;

    // The saves capture the records above by reference and run only in the loop, so those records
    // must outlive this table. They were all read or set up before the first row disappears, as on
    // a screen left open.
    const struct
    {
        const char* what;
        QString gone; // run elsewhere first
        QVariant key;
        std::function<void()> save; // raises, or tells the user through the dialog layer
        QString record;
        // Empty by default, which the last case relies on: its refusal is checked by the kind of
        // record only.
        QString named = {}; // how a refusal by the record's own name starts; none: by its kind
    } cases[] = {
        {"a contract type stamped deleted", stamp.arg("[Contract Type]", "contracttypek"),
         QStringLiteral("HQ.type1"), [&] { type.save(); }, QStringLiteral("contract type"),
         QStringLiteral("The contract type \"Adult training\"")},
        {"a payment option stamped deleted",
         stamp.arg("[contract type bill options]", "billoptionk"), QStringLiteral("HQ.opt"),
         [&] { option.save(); }, QStringLiteral("payment option"),
         QStringLiteral("This payment option was")},
        {"a contract requirement stamped deleted",
         stamp.arg("[Contract Config]", "contractconfigk"), s.adults,
         [&] { ContractRequirement::save(*requirement); }, QStringLiteral("contract requirement"),
         QStringLiteral("The contract requirement \"Adult program\"")},
        {"a period of coverage changed after it was deleted",
         QStringLiteral("DELETE FROM [Contract Coverage] WHERE coveragek = ?"),
         changed.periods[0].coveragek, [&] { EXPECT_FALSE(CoverageSave::save(changed)); },
         QStringLiteral("period of coverage"), QStringLiteral("The period of coverage \"")},
        {"a period of coverage deleted twice",
         QStringLiteral("DELETE FROM [Contract Coverage] WHERE coveragek = ?"),
         dropped.periods[0].coveragek, [&] { EXPECT_FALSE(CoverageSave::save(dropped)); },
         QStringLiteral("period of coverage")},
    };
    // The cases share one database and run in order. The last one deletes a period that the case
    // before it has already removed, so its statement finds no row and the save still meets a
    // missing record.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        elsewhere(c.gone, {c.key});
        // Taken after the other computer's change, so any difference found later was written by
        // the save itself.
        const QStringList before = everything();
        // Remembers how many messages there were, so that one from an earlier case is not taken
        // for this one.
        const int told = dialogs().messages().size();
        QString refusal;
        try {
            // A refusal arrives in one of two ways: as an exception caught below, or as a new
            // message in the dialogs. If neither happens the text stays empty and the checks on it
            // fail.
            c.save();
        } catch (const Db::RecordGoneError& e) {
            refusal = e.message();
        }
        if (dialogs().messages().size() > told)
            refusal = dialogs().messages().back().text;
        if (c.named.isEmpty()) {
            EXPECT_TRUE(refusal.contains(Db::recordGoneMessage(c.record))) << refusal.toStdString();
        } else {
            // The message must open with the record's own name, for example The contract
            // requirement "Adult program", and go on to say that nothing was saved.
            EXPECT_TRUE(refusal.startsWith(c.named)) << refusal.toStdString();
            EXPECT_TRUE(refusal.contains(QLatin1String(" was deleted elsewhere since it was "
                                                       "shown here, so nothing was saved")))
                << refusal.toStdString();
        }
        EXPECT_EQ(everything(), before);
        // A transaction left open by the refusal would carry over into the next case.
        EXPECT_EQ(db().transactionLevel(), 0);
    }
}

} // namespace
