// The stock item editor: a new single item stored with its prices, reorder figures, tax group,
// icon and barcodes and shown again; the revaluation a changed buy price books; the money and
// reorder boxes; when it may be saved; the close questions, a save that fails at any statement
// and one whose accounts cannot be read again after it; reopening open items and families.
#include "billing/ui/frmAccount.h"
#include "core/ui/RoutinesBroadcasts.h"
#include "platform/db/OneRecord.h"
#include "tests/stock/ItemEditSchool.h"
#include "tests/support/FailingStatements.h"

#include <QScopeGuard>
#include <memory>

// Drives the stock item editor as a user does and compares what it shows, what it asks and what
// reaches the database. A test opens the editor with openItem() or newSingle(), types into boxes
// found by name, presses OK or closes the window, and reads the outcome through stored(), count()
// and ledgerRows(). Answers to dialogs are queued before the step that asks. Closing is finished
// by the event loop, so processEvents() runs before a test checks that a window has gone. Several
// tables of cases work on one stored item, so the order of their rows matters.
class ItemEditTest : public ItemEditSchool
{
};

TEST_F(ItemEditTest, ANewSingleItemIsStoredWithEverythingAndShownSoOnReopening)
{
    frmItemEdit* editor = openItem(QString(), m_folder);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("New Stock Item*"));
    EXPECT_TRUE(child<QCheckBox>(editor, "chksize")->isChecked()) << "a new item starts sized";
    EXPECT_FALSE(child<QWidget>(editor, "psingle")->isVisible());
    EXPECT_EQ(child<QComboBox>(editor, "cmbcategory")->currentText(), QStringLiteral("Sparring"));
    QPushButton* ok = child<QPushButton>(editor, "btnOK");
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_TRUE(ok->toolTip().contains(QStringLiteral("Enter the Name.")))
        << ok->toolTip().toStdString();

    // The editor starts with sizes on, so this click turns them off. That brings up the price
    // panel and opens the barcode list for entries.
    child<QCheckBox>(editor, "chksize")->click();
    EXPECT_TRUE(child<QWidget>(editor, "psingle")->isVisible());
    EXPECT_TRUE(codes(editor)->enabled());
    // An item not yet saved has no key, so its codes stand under "basic". After the save the group
    // is the item's own key, as checked at the end.
    EXPECT_EQ(codes(editor)->group(), QStringLiteral("basic"));
    retype(box(editor, "txtname"), QStringLiteral("Sparring Gloves"));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Sparring Gloves*"));
    retype(box(editor, "txtbuy"), QStringLiteral("12.5"));
    EXPECT_EQ(box(editor, "txtbuy")->text(), QStringLiteral("$12.50")) << "shown in its form";
    retype(box(editor, "txtsell"), QStringLiteral("$1,025"));
    retype(box(editor, "txtlevel"), QStringLiteral("3"));
    retype(box(editor, "txtreord"), QStringLiteral("12"));
    ASSERT_TRUE(ComboItems::selectKey(child<QComboBox>(editor, "cmbtaxgroup"),
                                      QStringLiteral("HQ.gstgroup")));
    child<QCheckBox>(editor, "chkIncTax")->click();
    // Queued first, since loadIcon() asks for the file while it runs.
    dialogs().answerFile(pictureFile(Qt::red));
    editor->loadIcon();
    EXPECT_EQ(dialogs().asked().last().message.title,
              QStringLiteral("Select icon for Sparring Gloves"));
    codes(editor)->addotherscan(QString(), QStringLiteral("Box"), QStringLiteral("4006381333931"),
                                false);
    codes(editor)->addotherscan(QString(), QStringLiteral("Bag"), QStringLiteral("4006381333948"),
                                false);
    ASSERT_TRUE(ok->isEnabled());
    // OK destroys the window, so a guarded pointer is kept to see it go. The plain pointer editor
    // must not be used after that.
    QPointer<frmItemEdit> closing = editor;
    ok->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(closing.isNull()) << "OK closes the window";

    // The query has no condition and relies on the table holding the one item just saved.
    const QString key = db().scalarNative(QStringLiteral("select k from [item types]")).toString();
    EXPECT_EQ(key, QStringLiteral("HQ.") + stored(key, "id").toString());
    EXPECT_EQ(stored(key, "name").toString(), QStringLiteral("Sparring Gloves"));
    EXPECT_EQ(stored(key, "parent").toInt(), m_folder);
    EXPECT_DOUBLE_EQ(stored(key, "default buy").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(stored(key, "default sell").toDouble(), 1025.0);
    EXPECT_EQ(stored(key, "reorderlevel").toInt(), 3);
    EXPECT_EQ(stored(key, "minimumreorder").toInt(), 12);
    EXPECT_EQ(stored(key, "taxgroup").toString(), QStringLiteral("HQ.gstgroup"));
    EXPECT_EQ(stored(key, "incTax").toInt(), 1);
    EXPECT_EQ(stored(key, "isstock").toInt(), 1);
    EXPECT_TRUE(stored(key, "family").isNull());
    EXPECT_TRUE(stored(key, "sizegroup").isNull());
    // PNG loses nothing, so the size and the colour of a single pixel can be compared exactly with
    // the picture chosen.
    const QImage icon = QImage::fromData(stored(key, "icon").toByteArray(), "PNG");
    EXPECT_EQ(icon.size(), QSize(24, 16));
    EXPECT_EQ(icon.pixelColor(3, 3), QColor(Qt::red));
    // Besides counting, this checks that both codes have a key made of the database name, a dot
    // and the id, and that neither is stamped deleted.
    EXPECT_EQ(count(QStringLiteral("select count(*) from [item barcodes] where item = '") + key +
                    QStringLiteral("' and k = db || '.' || id and deleted is null")),
              2);
    EXPECT_TRUE(ledgerRows().isEmpty()) << "a new item revalues nothing";

    // Read afresh from the database: the title has no star, nothing counts as changed, OK is off
    // and sizes can no longer be switched on.
    frmItemEdit* again = openItem(key);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->windowTitle(), QStringLiteral("Sparring Gloves"));
    EXPECT_FALSE(again->changed());
    EXPECT_FALSE(child<QCheckBox>(again, "chksize")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(again, "chksize")->isEnabled());
    EXPECT_EQ(box(again, "txtbuy")->text(), QStringLiteral("$12.50"));
    EXPECT_EQ(box(again, "txtsell")->text(), QStringLiteral("$1,025.00"));
    EXPECT_EQ(box(again, "txtlevel")->text(), QStringLiteral("3"));
    EXPECT_EQ(box(again, "txtreord")->text(), QStringLiteral("12"));
    EXPECT_EQ(child<QComboBox>(again, "cmbtaxgroup")->currentText(), QStringLiteral("HQ.gstgroup"));
    EXPECT_TRUE(child<QCheckBox>(again, "chkIncTax")->isChecked());
    EXPECT_EQ(again->icon().size(), QSize(24, 16));
    // Box was added before Bag, yet Bag is listed first: the list does not keep the order of
    // entry.
    EXPECT_EQ(shownCodes(again), QStringList({"Bag=4006381333948", "Box=4006381333931"}));
    EXPECT_EQ(codes(again)->group(), key);
    EXPECT_FALSE(child<QPushButton>(again, "btnOK")->isEnabled());
}

TEST_F(ItemEditTest, AChangedBuyPriceRevaluesStockOnHandAndOnSentOrdersOnly)
{
    item({.k = QStringLiteral("HQ.gi"),
          .name = QStringLiteral("Gi"),
          .parent = m_folder,
          .buy = 10.0});
    // With 4 on hand, 6 on a sent order and 10 on an unsent one, a rise from 10 to 12 books 4 x 2
    // = 8 and 6 x 2 = 12. Counting the unsent order too would turn the 12 into 32.
    receive(QStringLiteral("HQ.gi"), 4);
    onOrder(QStringLiteral("HQ.sent"), QStringLiteral("HQ.gi"), 6, true);
    onOrder(QStringLiteral("HQ.unsent"), QStringLiteral("HQ.gi"), 10, false);
    const struct
    {
        const char* name;
        const char* buy;
        double stored;
        // The rows as ledgerRows() writes them, in the order of their ids; #n is the account's
        // place among the system accounts. Each change is booked as two rows that sum to zero,
        // here -8 with 8 and -12 with 12.
        QStringList ledger;
    } cases[] = {
        {"unchanged, typed another way", "$10.00", 10.0, {}},
        {"10 to 12",
         "12",
         12.0,
         {"#6 -8.00 Item Cost Change", "#2 8.00 Item Cost Change", "#8 -12.00 Item Cost Change",
          "#7 12.00 Item Cost Change"}},
    };
    // The first case has to leave 10.0 stored, since the second takes its difference from there.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().execNative(QStringLiteral("delete from ledger"));
        frmItemEdit* editor = openItem(QStringLiteral("HQ.gi"));
        ASSERT_NE(editor, nullptr);
        retype(box(editor, "txtbuy"), QString::fromLatin1(c.buy));
        // Typed again just as it was, so the save carries no new value except the price.
        retype(box(editor, "txtname"), QStringLiteral("Gi"));
        child<QPushButton>(editor, "btnOK")->click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(WindowFactory::loadedOfKind(StockItemKind).isEmpty());
        EXPECT_EQ(ledgerRows(), c.ledger);
        EXPECT_DOUBLE_EQ(stored(QStringLiteral("HQ.gi"), QStringLiteral("default buy")).toDouble(),
                         c.stored);
    }
}

// Deleted from the item library of another computer (a stamp) or outright since the editor
// read it: nothing is written or booked, the message names the item, what is stored shows and
// OK stays off.
TEST_F(ItemEditTest, AnItemDeletedElsewhereIsToldByNameAndNothingIsWrittenOrBooked)
{
    const struct
    {
        const char* what;
        const char* elsewhere;
        const char* stored; // name|buy|stamped, empty when gone outright
    } cases[] = {
        {"stamped deleted", "update [item types] set deleted = 46000 where k = 'HQ.gi'",
         "Gi|10.0|1"},
        {"deleted outright", "delete from [item types] where k = 'HQ.gi'", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removed outright, not stamped, so the item can be put in again under the same key for
        // the next case.
        db().execNative(QStringLiteral("delete from [item types] where k = 'HQ.gi'"));
        db().execNative(QStringLiteral("delete from ledger"));
        item({.k = QStringLiteral("HQ.gi"),
              .name = QStringLiteral("Gi"),
              .parent = m_folder,
              .buy = 10.0});
        // Stock on hand is what a new price would revalue; without it an empty ledger after the
        // refusal would prove nothing.
        receive(QStringLiteral("HQ.gi"), 4);
        frmItemEdit* editor = openItem(QStringLiteral("HQ.gi"));
        ASSERT_NE(editor, nullptr);
        // Taken before typing, to compare with what the box falls back to after the refusal.
        const QString shownBuy = box(editor, "txtbuy")->text();
        retype(box(editor, "txtbuy"), QStringLiteral("18"));
        retype(box(editor, "txtname"), QStringLiteral("Gi (heavy)"));
        {
            // A second connection to the same database plays the other computer. It is closed at
            // the end of this block, before OK is pressed.
            Db::Connection other;
            other.open(db().connectionString());
            other.execNative(QString::fromLatin1(c.elsewhere));
        }
        QPushButton* ok = child<QPushButton>(editor, "btnOK");
        ok->click();
        ASSERT_FALSE(dialogs().messages().isEmpty());
        EXPECT_EQ(dialogs().messages().back().title, "Changed Elsewhere");
        // The name is the stored "Gi", not the "Gi (heavy)" that was typed.
        EXPECT_EQ(dialogs().messages().back().text,
                  "The item \"Gi\" was deleted elsewhere since it "
                  "was shown here, so nothing was saved.");
        EXPECT_EQ(ledgerRows(), QStringList()) << "no revaluation of a deleted item";
        // Puts name, price and stamp into one text. The stamped row must still give the old name
        // and price, and a row that is gone gives an empty string.
        EXPECT_EQ(db().scalarNative(QStringLiteral("select name || '|' || [default buy] || '|' || "
                                                   "(deleted is not null) from [item types] "
                                                   "where k = 'HQ.gi'"))
                      .toString(),
                  QString::fromLatin1(c.stored));
        EXPECT_EQ(WindowFactory::loadedOfKind(StockItemKind).size(), 1) << "the editor stays";
        EXPECT_FALSE(ok->isEnabled());
        if (*c.stored) {
            EXPECT_EQ(box(editor, "txtbuy")->text(), shownBuy) << "what is stored shows";
        }
        // Typed again, the gone item still offers no save, and closing asks nothing.
        retype(box(editor, "txtname"), QStringLiteral("Gi (light)"));
        EXPECT_FALSE(ok->isEnabled());
        // The refusal has already left a message, so the number is noted here and must be the same
        // after closing.
        const qsizetype told = dialogs().messages().size();
        QPointer<frmItemEdit> closing = editor;
        editor->close();
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs().messages().size(), told) << "no question on closing";
        EXPECT_TRUE(closing.isNull());
    }
}

TEST_F(ItemEditTest, ANewCostSavedIsToldAsSavedWhenItsAccountsCannotBeReadAgain)
{
    item({.k = QStringLiteral("HQ.gi"),
          .name = QStringLiteral("Gi"),
          .parent = m_folder,
          .buy = 10.0});
    receive(QStringLiteral("HQ.gi"), 4);
    // The stock account's window, read again once the revaluation is stored.
    Financials::setAccountReloader(&Routines::reloadaccountsfor);
    // A scope guard runs on a failed assertion too, so the reloader does not stay set for later
    // tests.
    const auto unhook = qScopeGuard([] { Financials::setAccountReloader({}); });
    auto account = std::make_unique<frmAccount>();
    account->show();
    // The window has to show the stock account, #2, which the revaluation books to. Otherwise
    // there would be nothing to read again after the commit.
    ASSERT_TRUE(ComboItems::selectKey(account->cmbaccount(), Financials::gSysAccounts()[2]));
    QPointer<frmItemEdit> editor;
    const int afterCommit = failEachStatementAfterTheCommit(
        db(), dialogs(),
        {.reset =
             [&] {
                 if (editor) // left open by a save refused before its commit
                     editor->close();
                 QCoreApplication::processEvents();
                 // The price is put back by SQL before the editor is opened, so that the editor
                 // reads 10 and there is a change to 12 to save and revalue.
                 db().execNative("update [item types] set [default buy] = 10 where k = 'HQ.gi'");
                 editor = openItem(QStringLiteral("HQ.gi"));
                 ASSERT_TRUE(editor);
                 retype(box(editor, "txtbuy"), QStringLiteral("12"));
                 dialogs().answer(Dialogs::No); // the close of a refused save drops it
             },
         .save =
             [&] {
                 child<QPushButton>(editor, "btnOK")->click();
                 QCoreApplication::processEvents();
             },
         .stored = [&] { return stored(QStringLiteral("HQ.gi"), "default buy").toString(); },
         .expectShown = [&] { EXPECT_TRUE(editor.isNull()) << "OK closed the window"; }});
    // Zero would mean that no failure fell after the commit, and the situation this test is about
    // was not met.
    EXPECT_GE(afterCommit, 1) << "a statement after the commit was failed";
}

TEST_F(ItemEditTest, MoneyIsReadAsItsBoxShowsItAndAnythingElseIsRefused)
{
    // Brackets make an amount negative, a blank box counts as 0, and 12.505 is stored as 12.50. A
    // comma is not simply dropped: "1,234.50" passes while "12,50" is refused, as are a plus sign
    // and an exponent.
    const struct
    {
        const char* typed;
        QVariant stored; // invalid: refused, nothing stored
    } cases[] = {
        {"$1,234.50", 1234.5}, {"1,234.50", 1234.5}, {"($5.00)", -5.0}, {"12", 12.0}, {"", 0.0},
        {"12.505", 12.5},      {"abc", {}},          {"12,50", {}},     {"+5", {}},   {"1e3", {}},
        {"twenty", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Emptied so that the select without a condition finds this case's row, and a refusal
        // shows as a count of 0.
        db().execNative(QStringLiteral("delete from [item types]"));
        dialogs().clear();
        frmItemEdit* editor = newSingle(QStringLiteral("Belt"));
        ASSERT_NE(editor, nullptr);
        retype(box(editor, "txtbuy"), QString::fromLatin1(c.typed));
        child<QPushButton>(editor, "btnOK")->click();
        QCoreApplication::processEvents();
        if (c.stored.isValid()) {
            EXPECT_TRUE(dialogs().messages().isEmpty());
            EXPECT_DOUBLE_EQ(
                db().scalarNative(QStringLiteral("select [default buy] from [item types]"))
                    .toDouble(),
                c.stored.toDouble());
            // An accepted amount has let OK close the window, so the checks below, which use the
            // editor again, are for refusals.
            continue;
        }
        EXPECT_EQ(count(QStringLiteral("select count(*) from [item types]")), 0);
        EXPECT_TRUE(box(editor, "txtbuy")->font().bold()) << "shown as refused";
        ASSERT_EQ(dialogs().messages().size(), 1);
        // A warning named by the box, as every refusal is; no error from the save.
        EXPECT_EQ(dialogs().messages().first().title, "Default Buy Price");
        EXPECT_EQ(dialogs().messages().first().icon, Dialogs::Icon::Warning);
        EXPECT_TRUE(dialogs().messages().first().text.contains(
            QStringLiteral("\"Default Buy Price\" holds \"%1\", which is not an amount")
                .arg(QLatin1String(c.typed))))
            << dialogs().messages().first().text.toStdString();
        EXPECT_EQ(WindowFactory::loadedOfKind(StockItemKind), QList<QWidget*>({editor}));
        // The key must still be empty: a refused save may not leave the item with one.
        EXPECT_EQ(editor->reuseKey(), QString());
        // Closed by hand, or openItem() could hand this editor to the next case, which looks for
        // an empty key as well.
        child<QPushButton>(editor, "btnCancel")->click();
        QCoreApplication::processEvents();
    }
}

TEST_F(ItemEditTest, ReorderFiguresAreNullOnlyWhenBothBoxesAreBlank)
{
    // One figure alone fills the other with 0, so "5" and a blank are stored as 5 and 0. Two
    // blanks stay Null, which keeps "no figures" apart from figures of 0.
    const struct
    {
        const char* level;
        const char* minimum;
        QVariant storedLevel;
        QVariant storedMinimum;
    } cases[] = {
        {"", "", {}, {}},
        {"5", "", 5, 0},
        {"", "7", 0, 7},
        {"4", "9", 4, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.level) + "/" + c.minimum);
        db().execNative(QStringLiteral("delete from [item types]"));
        frmItemEdit* editor = newSingle(QStringLiteral("Pads"));
        ASSERT_NE(editor, nullptr);
        // With an empty text retype() still clears the box and presses Return, so a blank is
        // entered like any other value.
        retype(box(editor, "txtlevel"), QString::fromLatin1(c.level));
        retype(box(editor, "txtreord"), QString::fromLatin1(c.minimum));
        child<QPushButton>(editor, "btnOK")->click();
        QCoreApplication::processEvents();
        const auto row = db().openNative(
            QStringLiteral("select reorderlevel, minimumreorder from [item types]"));
        ASSERT_FALSE(row->eof());
        EXPECT_EQ(row->value(0), c.storedLevel);
        EXPECT_EQ(row->value(1), c.storedMinimum);
    }
}

TEST_F(ItemEditTest, OKWaitsForANameAndACategoryAndSizedItemsWaitForTheirSizes)
{
    frmItemEdit* editor = openItem(QString(), 0);
    ASSERT_NE(editor, nullptr);
    QPushButton* ok = child<QPushButton>(editor, "btnOK");
    auto* category = child<QComboBox>(editor, "cmbcategory");
    // Cleared by hand, so that the test does not depend on which category a new item starts with.
    category->setCurrentIndex(-1);
    child<QCheckBox>(editor, "chksize")->click();
    retype(box(editor, "txtname"), QStringLiteral("Mouthguard"));
    EXPECT_FALSE(ok->isEnabled()) << "no category";
    ComboItems::selectKey(category, QString::number(m_folder));
    EXPECT_TRUE(ok->isEnabled());
    retype(box(editor, "txtname"), QStringLiteral("   "));
    EXPECT_FALSE(ok->isEnabled()) << "a blank name";
    retype(box(editor, "txtname"), QStringLiteral("Mouthguard"));
    // The second click turns sizes on again. The name and category are still good, so what holds
    // OK back now is that no size is ticked.
    child<QCheckBox>(editor, "chksize")->click();
    EXPECT_FALSE(ok->isEnabled()) << "sizes on and none ticked";
    EXPECT_FALSE(child<QWidget>(editor, "psingle")->isVisible());
    EXPECT_FALSE(codes(editor)->enabled());
}

TEST_F(ItemEditTest, ClosingAsksOnlyAboutChangesAndAnswersAreKept)
{
    item({.k = QStringLiteral("HQ.gi"),
          .name = QStringLiteral("Gi"),
          .parent = m_folder,
          .buy = 10.0});
    // The cases share one stored row: "saved on Yes" renames it to "Gi Heavy", and the cases after
    // it expect that name. A blank name cannot be saved, so there the question changes from saving
    // to discarding and takes OK instead of Yes or No.
    const struct
    {
        const char* name;
        const char* typedName; // nullptr: nothing edited
        Dialogs::Button answer;
        const char* title; // the question asked, nullptr none
        bool closes;
        const char* storedName;
    } cases[] = {
        {"unchanged", nullptr, Dialogs::NoButton, nullptr, true, "Gi"},
        {"saved on Yes", "Gi Heavy", Dialogs::Yes, "Save Changes", true, "Gi Heavy"},
        {"dropped on No", "Gi Light", Dialogs::No, "Save Changes", true, "Gi Heavy"},
        {"kept open on Cancel", "Gi Blue", Dialogs::Cancel, "Save Changes", false, "Gi Heavy"},
        {"not saveable: discarded on OK", "  ", Dialogs::Ok, "Discard Changes", true, "Gi Heavy"},
        {"not saveable: kept on Cancel", "  ", Dialogs::Cancel, "Discard Changes", false,
         "Gi Heavy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs().clear();
        QPointer<frmItemEdit> editor = openItem(QStringLiteral("HQ.gi"));
        ASSERT_TRUE(editor);
        if (c.typedName)
            retype(box(editor, "txtname"), QString::fromLatin1(c.typedName));
        // NoButton marks the case that expects no question, so no answer is queued for it.
        if (c.answer != Dialogs::NoButton)
            dialogs().answer(c.answer);
        editor->close();
        QCoreApplication::processEvents();
        EXPECT_EQ(editor.isNull(), c.closes);
        if (c.title) {
            ASSERT_EQ(dialogs().messages().size(), 1);
            EXPECT_EQ(dialogs().messages().first().title, QString::fromLatin1(c.title));
            // "Save Changes" gives the verb "Save", and so the text "Save changes to Gi Light ?".
            // The name is the one typed, even when it is just blanks.
            const QString verb = QString::fromLatin1(c.title).section(' ', 0, 0);
            EXPECT_EQ(dialogs().messages().first().text, verb + QStringLiteral(" changes to ") +
                                                             QString::fromLatin1(c.typedName) +
                                                             QStringLiteral(" ?"));
        } else {
            EXPECT_TRUE(dialogs().messages().isEmpty());
        }
        EXPECT_EQ(stored(QStringLiteral("HQ.gi"), QStringLiteral("name")).toString(),
                  QString::fromLatin1(c.storedName));
        // Still open after the answer Cancel. It is closed here so that the next case reads the
        // item afresh, and the count of 1 is the question close() had asked.
        if (editor) {
            child<QPushButton>(editor, "btnCancel")->click(); // Cancel never asks
            QCoreApplication::processEvents();
            EXPECT_TRUE(editor.isNull());
            EXPECT_EQ(dialogs().messages().size(), 1);
        }
    }
}

TEST_F(ItemEditTest, ASaveThatFailsAtAnyStatementStoresNothingAndKeepsTheWindowAndItsCodes)
{
    struct ItemEditLog
    {
        ItemEditLog()
        {
            Log::install();
            Log::reopen();
        }
        // The destructor takes the log down, so that happens after a failed assertion as well.
        ~ItemEditLog() { Log::uninstall(); }
        static QString text()
        {
            QFile file(Log::filePath());
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        }
    } log;
    item({.k = QStringLiteral("HQ.gi"),
          .name = QStringLiteral("Gi"),
          .parent = m_folder,
          .buy = 10.0});
    receive(QStringLiteral("HQ.gi"), 4);
    // Counted after the receipt, so that a difference in the callback can come from the save
    // alone.
    const int ledgerBefore = count(QStringLiteral("select count(*) from ledger"));
    const struct
    {
        const char* name;
        QString key;
    } cases[] = {{"a new item", QString()}, {"a stored item with a new price", "HQ.gi"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<frmItemEdit> editor =
            c.key.isEmpty() ? newSingle(QStringLiteral("Bo Staff")) : openItem(c.key);
        ASSERT_TRUE(editor);
        retype(box(editor, "txtbuy"), QStringLiteral("12"));
        // Added once and held by the editor until a save gets through, so it has to survive each
        // failed try.
        codes(editor)->addotherscan(QString(), QStringLiteral("Tag"), QStringLiteral("777"), false);
        const int items = count(QStringLiteral("select count(*) from [item types]"));
        // Called after each failed try, with the window still open. Items, price, codes and ledger
        // must all stand as before, wherever the save broke off: it is undone as a whole or not
        // begun.
        const int failed = saveFailingEachStatement(editor, [&] {
            EXPECT_EQ(count(QStringLiteral("select count(*) from [item types]")), items);
            EXPECT_DOUBLE_EQ(
                stored(QStringLiteral("HQ.gi"), QStringLiteral("default buy")).toDouble(), 10.0);
            EXPECT_EQ(count(QStringLiteral("select count(*) from [item barcodes]")), 0);
            EXPECT_EQ(count(QStringLiteral("select count(*) from ledger")), ledgerBefore);
            // A new item must still be without a key. One kept from the try that was rolled back
            // would name a row that does not exist.
            EXPECT_EQ(editor->reuseKey(), c.key);
        });
        EXPECT_GT(failed, 2) << "the save ran several statements";
        // The helper stops short of 300 failures, so an editor that is still there means no try
        // was completed.
        ASSERT_TRUE(editor.isNull()) << "the save never got through";
        const QString key = c.key.isEmpty()
                                ? db().scalarNative(QStringLiteral("select k from [item types] "
                                                                   "where name = 'Bo Staff'"))
                                      .toString()
                                : c.key;
        EXPECT_EQ(count(QStringLiteral("select count(*) from [item barcodes] where item = '") +
                        key + QStringLiteral("' and k = db || '.' || id")),
                  1)
            << "the code stored once, under its item";
        // The callback expects no codes at all, so this case's code has to go before the next case
        // begins.
        db().execNative(QStringLiteral("delete from [item barcodes]"));
    }
    EXPECT_TRUE(log.text().contains(QStringLiteral("error in an event handler")));
}

TEST_F(ItemEditTest, OpenItemsAreRaisedAndAFamilyShowsWhatItsLiveRowsSay)
{
    item({.k = QStringLiteral("HQ.gi"), .name = QStringLiteral("Gi"), .parent = m_folder});
    item({.k = QStringLiteral("HQ.belt"), .name = QStringLiteral("Belt"), .parent = m_folder});
    frmItemEdit* gi = openItem(QStringLiteral("HQ.gi"));
    ASSERT_NE(gi, nullptr);
    retype(box(gi, "txtname"), QStringLiteral("Gi (white)"));
    // The key already has a window, so the same editor comes back and its text is not read again
    // from the database.
    EXPECT_EQ(openItem(QStringLiteral("HQ.gi")), gi);
    EXPECT_EQ(box(gi, "txtname")->text(), QStringLiteral("Gi (white)")) << "edits kept";
    frmItemEdit* belt = openItem(QStringLiteral("HQ.belt"));
    ASSERT_NE(belt, nullptr);
    EXPECT_NE(belt, gi);
    EXPECT_EQ(WindowFactory::loadedOfKind(StockItemKind).size(), 2);
    // Both are closed before the family part, whose last check expects the Dobok editor to be the
    // one window open.
    child<QPushButton>(gi, "btnCancel")->click();
    child<QPushButton>(belt, "btnCancel")->click();
    QCoreApplication::processEvents();

    // The family's founding row was given up while it was still called "Uniform".
    family(QStringLiteral("HQ.u"), QStringLiteral("Dobok"), m_folder, {"1", "2"});
    db().execNative(QStringLiteral("update [item types] set sizegroup = (select k from sizegroups "
                                   "where Description = 'Uniforms') where family = 'HQ.u.1'"));
    // The deleted row now carries another name than the rest of the family. The editor is opened
    // by that row's key, so a name box showing "Dobok" proves that a live row was read.
    db().execNative(QStringLiteral("update [item types] set name = 'Uniform', deleted = 45600 "
                                   "where k = 'HQ.u.1'"));
    frmItemEdit* dobok = openItem(QStringLiteral("HQ.u.1"));
    ASSERT_NE(dobok, nullptr);
    EXPECT_EQ(box(dobok, "txtname")->text(), QStringLiteral("Dobok"));
    EXPECT_EQ(dobok->windowTitle(), QStringLiteral("Dobok"));
    EXPECT_EQ(dobok->family(), QStringLiteral("HQ.u.1"));
    EXPECT_TRUE(child<QCheckBox>(dobok, "chksize")->isChecked());
    EXPECT_FALSE(child<QComboBox>(dobok, "cmbsizegroups")->isEnabled());
    EXPECT_EQ(child<QComboBox>(dobok, "cmbsizegroups")->currentText(), QStringLiteral("Uniforms"));
    EXPECT_FALSE(child<QWidget>(dobok, "psingle")->isVisible());

    // A key without a row must raise an error that names it, and the list of windows afterwards
    // shows that no half-opened editor stays behind.
    try {
        Routines::openstockitem(QStringLiteral("HQ.gone"), QString());
        ADD_FAILURE() << "a missing item opened";
    } catch (const talvora::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("HQ.gone"))) << e.what();
    }
    EXPECT_EQ(WindowFactory::loadedOfKind(StockItemKind), QList<QWidget*>({dobok}));
}

TEST_F(ItemEditTest, TheIconMenusKeepAPictureOnACancelledDialogAndMarkTheRecordChanged)
{
    frmItemEdit* editor = newSingle(QStringLiteral("Kama"));
    ASSERT_NE(editor, nullptr);
    dialogs().answerFile(pictureFile(Qt::blue));
    editor->loadIcon();
    ASSERT_EQ(editor->icon().size(), QSize(24, 16));
    child<QPushButton>(editor, "btnOK")->click();
    QCoreApplication::processEvents();
    const QString key = db().scalarNative(QStringLiteral("select k from [item types]")).toString();

    frmItemEdit* again = openItem(key);
    ASSERT_NE(again, nullptr);
    ASSERT_FALSE(again->changed());
    // A blank name brings out both fallbacks: the file dialog speaks of "this item", and the
    // window title reads as for a new one.
    retype(box(again, "txtname"), QStringLiteral(" "));
    dialogs().clear();
    dialogs().answerFile(QString()); // cancelled
    again->loadIcon();
    EXPECT_EQ(dialogs().asked().first().message.title, QStringLiteral("Select icon for this item"));
    // An empty file name changes nothing here, so the picture read from the database has to stay.
    EXPECT_EQ(again->icon().size(), QSize(24, 16));
    EXPECT_TRUE(again->changed());
    EXPECT_EQ(again->windowTitle(), QStringLiteral("New Stock Item*")) << "a blank name";

    const QString copy = homeFile(QStringLiteral("saved.png"));
    dialogs().answerFile(copy);
    again->saveIcon();
    EXPECT_EQ(QImage(copy).pixelColor(1, 1), QColor(Qt::blue));

    // Cut must hand the picture on and not merely drop it: the paste that follows brings it back
    // at 24 by 16.
    again->editIcon(frmItemEdit::IconEdit::Cut);
    EXPECT_TRUE(again->icon().isEmpty());
    again->editIcon(frmItemEdit::IconEdit::Paste);
    EXPECT_EQ(again->icon().size(), QSize(24, 16));
    again->editIcon(frmItemEdit::IconEdit::Clear);
    // The blank name typed earlier would keep OK off, so a real one is needed before the cleared
    // icon can be saved.
    retype(box(again, "txtname"), QStringLiteral("Kama"));
    child<QPushButton>(again, "btnOK")->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(stored(key, QStringLiteral("icon")).isNull()) << "a cleared icon is Null";
}
