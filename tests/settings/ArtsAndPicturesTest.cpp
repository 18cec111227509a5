// The options dialog's arts list (shown flags, the art editor's commands, deleting, the updates
// from the art editor) and its picture library (adding, renaming, replacing, deleting, keys).
#include "core/DataLinks.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/RoutinesBroadcasts.h"
#include "grading/ui/dlgStyles.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridStyle.h"
#include "platform/grid/ui/GridView.h"
#include "platform/imagebox/ImageBox.h"
#include "platform/report/Report.h"
#include "settings/ui/GeneralPage.h"
#include "settings/ui/GraphicsPage.h"
#include "settings/ui/StylesBox.h"
#include "tests/settings/OptionsFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Starts each test with three live arts and one deleted one, all written by plain SQL. The helpers
// read the open dialog's grid or the stored row, so a test can tell what is only shown from what
// has been saved.
class ArtsListTest : public OptionsFixture
{
protected:
    void SetUp() override
    {
        OptionsFixture::SetUp();
        // Karate goes in before BJJ, so the order BJJ, Judo, Karate expected by the tests can't
        // come from the order of insertion. The deleted column is left out and so stays NULL,
        // which marks these arts as live.
        db().execNative(QStringLiteral(
            "INSERT INTO art (db, k, name, display) VALUES ('HQ', 'HQ.karate', 'Karate', 1), "
            "('HQ', 'HQ.bjj', 'BJJ', 1), ('HQ', 'HQ.old', 'Judo', 0)"));
        // Aikido has its show flag set and would come first by name, so a list that ignored the
        // deleted stamp would fail at its first entry.
        db().execNative(QStringLiteral(
            "INSERT INTO art (db, k, name, display, deleted) VALUES ('HQ', 'HQ.gone', 'Aikido', "
            "1, 45000)"));
        // The rows were written behind the program's back, so the lists are reloaded before a test
        // opens the dialog.
        DataLinks::reloadlists();
    }
    void TearDown() override
    {
        // The icon source outlives a single test, and one test installs a lambda that refers to
        // its own local icon. Resetting it here keeps later tests from calling into a finished
        // one.
        DataLinks::setIconSource({});
        OptionsFixture::TearDown();
    }

    static StylesBox* arts(frmOptions& dialog) { return dialog.general()->arts; }
    static Grid& list(frmOptions& dialog) { return arts(dialog)->tlstarts->grid(); }
    // Gives the rows in grid order with the Show tick as a suffix, so one comparison covers order,
    // names and ticks: Judo, stored with display 0, reads "Judo -".
    static QStringList names(frmOptions& dialog)
    {
        QStringList shown;
        Grid& grid = list(dialog);
        for (int row = 0; row < grid.rowCount(); ++row)
            shown << grid.cell(row, StylesBox::NameColumn).displayText() +
                         (grid.cell(row, StylesBox::ShowColumn).check() == Qt::Checked
                              ? QStringLiteral(" +")
                              : QStringLiteral(" -"));
        return shown;
    }
    // Returns -1 when no row has the name. Most callers pass the result straight to the grid, so
    // they must ask for a name that is listed at that moment.
    static int rowOf(frmOptions& dialog, const QString& name)
    {
        Grid& grid = list(dialog);
        for (int row = 0; row < grid.rowCount(); ++row)
            if (grid.text(row, QStringLiteral("name")) == name)
                return row;
        return -1;
    }
    // Runs `work` on the art editor once it is shown modally, then closes it.
    static void whenEditorOpens(std::function<void(dlgStyles&)> work, bool* opened)
    {
        // Call this before the action that opens the editor: that action doesn't return until the
        // editor is closed, so the work has to run from a timer fired inside the editor's own
        // event loop. Whatever `work` captures, and `opened`, must still exist then. If the active
        // modal window is some other widget, `opened` stays false.
        QTimer::singleShot(0, [work, opened] {
            auto* editor = qobject_cast<dlgStyles*>(QApplication::activeModalWidget());
            if (!editor)
                return;
            *opened = true;
            work(*editor);
            // The work may have closed the editor itself, as the test that saves a copy does with
            // cmdOK_Click. An editor still open has to be closed here, or the waiting test would
            // never go on.
            if (editor->isVisible())
                editor->cmdCancel_Click();
        });
    }
    static QString editorName(dlgStyles& editor)
    {
        return editor.findChild<QLineEdit*>(QStringLiteral("txtname"))->text();
    }
    QString art(const QString& key, const char* column)
    {
        // The column name is put into the SQL text because only values can be bound, while the key
        // is bound. NULL becomes "(null)" so that it can't be mistaken for an empty string.
        const QVariant value =
            db().scalarNative(QStringLiteral("SELECT %1 FROM art WHERE k = ?1").arg(column), {key});
        return value.isNull() ? QStringLiteral("(null)") : value.toString();
    }
};

TEST_F(ArtsListTest, TheListShowsTheLiveArtsByNameWithTheirShowFlags)
{
    auto dialog = open();
    EXPECT_EQ(names(*dialog), QStringList({"BJJ +", "Judo -", "Karate +"}));
    EXPECT_TRUE(arts(*dialog)->cmdAdd->isEnabled());
    EXPECT_FALSE(arts(*dialog)->cmdedit->isEnabled()) << "no current row";
    EXPECT_FALSE(arts(*dialog)->cmddel->isEnabled());
    list(*dialog).setCurrentRow(0);
    EXPECT_TRUE(arts(*dialog)->cmdedit->isEnabled());
    EXPECT_TRUE(arts(*dialog)->cmddel->isEnabled());
}

TEST_F(ArtsListTest, AddWithAnArtChosenAsksWhetherToCopyIt)
{
    // `opens` says whether the answer leads to the editor, and `copy` whether the editor starts
    // from the chosen art. Yes gives an editor named Karate, No one named New Style, and Cancel
    // none.
    struct Case
    {
        Dialogs::Button answer;
        bool opens;
        bool copy;
    };
    for (const Case c : {Case{Dialogs::Yes, true, true}, Case{Dialogs::No, true, false},
                         Case{Dialogs::Cancel, false, false}}) {
        SCOPED_TRACE(int(c.answer));
        // A new dialog for each answer keeps the current row and the list from carrying over, and
        // clearing the messages makes first() below the question of this pass.
        auto dialog = open();
        list(*dialog).setCurrentRow(rowOf(*dialog, QStringLiteral("Karate")));
        dialogs().clear();
        dialogs().answer(c.answer);
        bool opened = false;
        QString name;
        bool changed = false;
        // Starting from a text that is not empty makes the later check for an empty key prove that
        // the callback ran and read the editor.
        QString key = QStringLiteral("(unset)");
        // Cancel brings up no editor, so no timer is armed for it.
        if (c.opens)
            whenEditorOpens(
                [&](dlgStyles& editor) {
                    name = editorName(editor);
                    changed = editor.changed();
                    key = editor.artkey();
                },
                &opened);
        arts(*dialog)->cmdAdd->click();
        ASSERT_FALSE(dialogs().messages().isEmpty());
        EXPECT_EQ(dialogs().messages().first().title, "Copy selected style?");
        EXPECT_EQ(dialogs().messages().first().text,
                  "Do you wish to create a copy of style 'Karate'? Choose 'No' to start with a "
                  "blank template.");
        EXPECT_EQ(opened, c.opens);
        if (c.opens) {
            EXPECT_TRUE(key.isEmpty()) << "a new art either way";
            EXPECT_EQ(name, c.copy ? "Karate" : "New Style");
            // A copy counts as changed before anything is typed, while a blank art does not.
            EXPECT_EQ(changed, c.copy);
        }
        // The editor was cancelled or never opened, so neither answer may leave a fourth art in
        // the list.
        EXPECT_EQ(names(*dialog).size(), 3);
    }
}

TEST_F(ArtsListTest, ACopySavedInTheEditorIsListedBesideItsOriginal)
{
    auto dialog = open();
    list(*dialog).setCurrentRow(rowOf(*dialog, QStringLiteral("BJJ")));
    dialogs().answer(Dialogs::Yes);
    bool opened = false;
    whenEditorOpens(
        [](dlgStyles& editor) {
            auto* name = editor.findChild<QLineEdit*>(QStringLiteral("txtname"));
            name->setText(QStringLiteral("BJJ Kids"));
            // The original counts no days for its ratings, which a save must be told.
            editor.findChild<QLineEdit*>(QStringLiteral("txtrating"))
                ->setText(QStringLiteral("90"));
            // Saving closes the editor, so whenEditorOpens finds it hidden and does not cancel it.
            editor.cmdOK_Click();
        },
        &opened);
    arts(*dialog)->cmdAdd->click();
    ASSERT_TRUE(opened);
    // The copy appears in the dialog that is already open, in its place by name and with the Show
    // tick of its original.
    EXPECT_EQ(names(*dialog), QStringList({"BJJ +", "BJJ Kids +", "Judo -", "Karate +"}));
}

TEST_F(ArtsListTest, EditWithoutARowOpensABlankEditor)
{
    auto dialog = open();
    bool opened = false;
    QString key = QStringLiteral("(unset)");
    QString name;
    whenEditorOpens(
        [&](dlgStyles& editor) {
            key = editor.artkey();
            name = editorName(editor);
        },
        &opened);
    // Called directly because the Edit button is disabled while there is no current row. With no
    // row to take a key from, the editor starts as for a new art.
    arts(*dialog)->editstyle(false);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(key.isEmpty());
    EXPECT_EQ(name, "New Style");
    EXPECT_TRUE(dialogs().messages().isEmpty()) << "no copy question without a row";
}

// Ticks live in the grid until the dialog is saved. The first half cancels and finds display still
// 1, and the second saves with OK and finds both flipped ticks stored.
TEST_F(ArtsListTest, ShowIsWrittenByTheDialogsSaveOnly)
{
    auto dialog = open();
    list(*dialog)
        .cell(rowOf(*dialog, QStringLiteral("Karate")), StylesBox::ShowColumn)
        .setCheck(Qt::Unchecked);
    EXPECT_FALSE(dialog->isChanged()) << "a Show tick does not mark the dialog changed";
    click(dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel")));
    EXPECT_EQ(art(QStringLiteral("HQ.karate"), "display"), "1");

    // The new dialog reads the store again, so Karate starts out ticked and has to be unticked a
    // second time.
    dialog = open();
    list(*dialog)
        .cell(rowOf(*dialog, QStringLiteral("Karate")), StylesBox::ShowColumn)
        .setCheck(Qt::Unchecked);
    list(*dialog)
        .cell(rowOf(*dialog, QStringLiteral("Judo")), StylesBox::ShowColumn)
        .setCheck(Qt::Checked);
    click(dialog->findChild<QPushButton*>(QStringLiteral("cmdOK")));
    EXPECT_EQ(art(QStringLiteral("HQ.karate"), "display"), "0");
    EXPECT_EQ(art(QStringLiteral("HQ.old"), "display"), "1");
    // BJJ was not touched and keeps its flag, so the save of the other two ticks didn't spill over
    // to it.
    EXPECT_EQ(art(QStringLiteral("HQ.bjj"), "display"), "1");
}

// Unlike the Show ticks, a deletion doesn't wait for the dialog's save: once confirmed it is in
// the database, and cancelling the dialog afterwards does not bring the art back.
TEST_F(ArtsListTest, DeleteAsksThenDeletesAtOnceWhateverTheDialogDoes)
{
    auto dialog = open();
    list(*dialog).setCurrentRow(rowOf(*dialog, QStringLiteral("Karate")));
    dialogs().answer(Dialogs::Cancel);
    arts(*dialog)->cmddel->click();
    EXPECT_EQ(names(*dialog).size(), 3);
    EXPECT_EQ(art(QStringLiteral("HQ.karate"), "deleted"), "(null)");

    // Drops the question that was answered with Cancel, so the count of one below covers the
    // second attempt alone.
    dialogs().clear();
    dialogs().answer(Dialogs::Ok);
    arts(*dialog)->cmddel->click();
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().first().title, "Confirm Deletion");
    EXPECT_EQ(dialogs().messages().first().text,
              "Are you sure you want to delete 'Karate'? This cannot be undone.");
    EXPECT_EQ(names(*dialog), QStringList({"BJJ +", "Judo -"}));
    click(dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel")));
    // The row is kept and stamped rather than removed, so it can still be read by its key. Its
    // display flag, 1 at the start, is cleared along with it.
    EXPECT_NE(art(QStringLiteral("HQ.karate"), "deleted"), "(null)");
    EXPECT_EQ(art(QStringLiteral("HQ.karate"), "display"), "0");
}

// An art deleted elsewhere while listed is refused by its listed name, by the delete and by the
// dialog's save of the Show ticks, and stays as stored.
TEST_F(ArtsListTest, AnArtDeletedElsewhereIsRefusedByItsListedName)
{
    // Both ways of writing to an art from this dialog, run against the same outside deletion. They
    // take the dialog as a parameter because each pass opens its own.
    const std::pair<const char*, std::function<void(frmOptions&)>> writes[] = {
        {"delete",
         [this](frmOptions& dialog) {
             list(dialog).setCurrentRow(rowOf(dialog, QStringLiteral("Karate")));
             dialogs().answer(Dialogs::Ok);
             arts(dialog)->cmddel->click();
         }},
        {"show ticks saved",
         [this](frmOptions& dialog) {
             list(dialog)
                 .cell(rowOf(dialog, QStringLiteral("Karate")), StylesBox::ShowColumn)
                 .setCheck(Qt::Unchecked);
             click(dialog.findChild<QPushButton*>(QStringLiteral("cmdOK")));
         }},
    };
    for (const auto& [what, write] : writes) {
        SCOPED_TRACE(what);
        auto dialog = open();
        // The stamp is set after the dialog has loaded, so the list still shows Karate as live
        // when the write is tried.
        db().execNative("UPDATE art SET deleted = 46100 WHERE k = 'HQ.karate'");
        dialogs().clear();
        write(*dialog);
        QStringList texts;
        for (const Dialogs::Message& message : dialogs().messages())
            texts << message.text;
        // The delete also asks for confirmation, so the refusal is picked out by its text and must
        // occur exactly once, whatever other messages there are.
        EXPECT_EQ(texts
                      .filter(QStringLiteral("The art \"Karate\" was deleted elsewhere since it "
                                             "was shown here, so nothing was saved."))
                      .size(),
                  1)
            << texts.join(u'\n').toStdString();
        // The stamp must still be the outside one, 46100, and display still 1: a delete that went
        // through would have cleared the flag, and a saved tick would have set it to 0.
        EXPECT_EQ(art(QStringLiteral("HQ.karate"), "deleted"), QStringLiteral("46100"));
        EXPECT_EQ(art(QStringLiteral("HQ.karate"), "display"), QStringLiteral("1"));
        // The dialog goes before the row is restored, so the next pass opens on a live Karate and
        // nothing of this pass is left.
        dialog.reset();
        db().execNative("UPDATE art SET deleted = NULL WHERE k = 'HQ.karate'");
    }
}

// The counterpart of the test above: the tick of the deleted art isn't touched here, so saving
// other settings must neither complain about that art nor be held up by it.
TEST_F(ArtsListTest, AnArtLeftAloneHereAndDeletedElsewhereRefusesNothing)
{
    auto dialog = open();
    db().execNative("UPDATE art SET deleted = 46100 WHERE k = 'HQ.karate'");
    dialogs().clear();
    dialog->general()->txtOrgName->setText(QStringLiteral("Crane Dojo"));
    dialog->general()->chkCalls->click();
    click(dialog->findChild<QPushButton*>(QStringLiteral("cmdOK")));
    EXPECT_TRUE(dialogs().messages().isEmpty()) << dialogs().messages().value(0).text.toStdString();
    // Shows that the save really ran, since silence alone would also fit a save that did nothing.
    EXPECT_EQ(sysvar(QStringLiteral("Organisation")), QStringLiteral("Crane Dojo"));
    EXPECT_EQ(art(QStringLiteral("HQ.karate"), "deleted"), QStringLiteral("46100"));
}

TEST_F(ArtsListTest, AnArtSavedInTheEditorRenamesOnlyItsListedRow)
{
    const QIcon icon = [] {
        QPixmap red(16, 16);
        red.fill(Qt::red);
        return QIcon(red);
    }();
    auto dialog = open();
    // Icons are asked for by "art|" followed by the art's key. Answering with an empty icon for
    // other keys ties the picture checked below to BJJ's row.
    DataLinks::setIconSource(
        [&](const QString& key) { return key == QLatin1String("art|HQ.bjj") ? icon : QIcon(); });
    // HQ.new is not in the list, so the update must neither add a row nor rename another.
    Routines::updateartfor(QStringLiteral("HQ.new"), QStringLiteral("Sambo"));
    EXPECT_EQ(names(*dialog), QStringList({"BJJ +", "Judo -", "Karate +"}));

    // The row is found by key, since the name is what changes. Its stored field, which rowOf
    // reads, and its displayed text must both follow.
    Routines::updateartfor(QStringLiteral("HQ.bjj"), QStringLiteral("Jiu-Jitsu"));
    const int row = rowOf(*dialog, QStringLiteral("Jiu-Jitsu"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(list(*dialog).cell(row, StylesBox::NameColumn).displayText(), "Jiu-Jitsu");
    // Copies of an icon share a cache key, so equal keys show that the cell holds the icon handed
    // out by the source, with no need to compare pixels.
    EXPECT_EQ(list(*dialog).cell(row, StylesBox::NameColumn).style().picture->cacheKey(),
              icon.cacheKey());
}

// Works on the picture list of the options dialog. Additions, renames, replacements and deletions
// stay in the grid until OK or Apply, so the tests compare the grid with the table before and
// after a save.
class PictureLibraryTest : public OptionsFixture
{
protected:
    static GraphicsPage* page(frmOptions& dialog)
    {
        return qobject_cast<GraphicsPage*>(dialog.page(frmOptions::Graphics));
    }
    static Grid& list(frmOptions& dialog) { return page(dialog)->tlstpics->grid(); }
    // A small picture file of the test's own.
    QString pictureFile(const QString& name, const QColor& colour)
    {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(colour);
        // One white corner in a plain picture makes its orientation matter when whole pictures are
        // compared. Tests that sample a single colour must look elsewhere than at (0, 0).
        image.setPixelColor(0, 0, Qt::white);
        const QString path = homeFile(name);
        image.save(path, "PNG");
        return path;
    }
    void addPicture(frmOptions& dialog, const QString& path)
    {
        // The answer is queued first because the command asks for the file while it runs.
        dialogs().answerFile(path);
        page(dialog)->piccommand(GraphicsPage::AddPicture);
    }
    // By default each row reads as title, then 1 if the key is the database name, a dot and the
    // id, then 1 if the picture is live: "Logo|1|1".
    QStringList stored(const char* sql = "SELECT title, k = db || '.' || id, deleted IS NULL "
                                         "FROM pictures ORDER BY id")
    {
        return rowsOf(QLatin1String(sql));
    }
    // Writes past the dialog, so it has to run before open() for the picture to be listed. The
    // bytes are in the stored format, the one the tests use to read pictures back.
    void storePicture(const QString& key, const QString& title)
    {
        ImageBox box;
        box.loadFile(pictureFile(title + QStringLiteral(".png"), Qt::blue));
        db().execNative(QStringLiteral("INSERT INTO pictures (db, k, title, pic) VALUES ('HQ', "
                                       "?1, ?2, ?3)"),
                        {key, title, box.exportBytes(ImageBox::StoredFormat)});
    }
    // Edits a title cell as the user does: its editor opened, typed into, confirmed.
    static void rename(frmOptions& dialog, int row, const QString& title)
    {
        dialog.selectTab(frmOptions::Graphics);
        GridView* view = page(dialog)->tlstpics;
        view->editCell(row, GraphicsPage::TitleColumn);
        auto* editor = view->viewport()->findChild<QLineEdit*>();
        // A failed ASSERT returns from this helper only, and the calling test carries on.
        ASSERT_NE(editor, nullptr);
        // Selects the old title so that the typing replaces it instead of adding to it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, title);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor hands its text over queued
    }
};

TEST_F(PictureLibraryTest, TwoPicturesAddedTogetherGetTheirOwnKeysAndThenStoredOnes)
{
    auto dialog = open();
    addPicture(*dialog, pictureFile("a.png", Qt::red));
    addPicture(*dialog, pictureFile("b.png", Qt::green));
    ASSERT_EQ(dialogs().asked().size(), 2);
    EXPECT_EQ(dialogs().asked().first().message.title, "Select Image File");
    EXPECT_FALSE(dialogs().asked().first().message.text.contains(QLatin1String("pcx")));
    Grid& grid = list(*dialog);
    ASSERT_EQ(grid.rowCount(), 2);
    // Until a save gives them stored keys, added pictures carry provisional ones. These must
    // differ, or the two new rows could not be told apart.
    EXPECT_EQ(grid.text(0, "k").left(4), "NEW|");
    EXPECT_NE(grid.text(0, "k"), grid.text(1, "k"));
    EXPECT_TRUE(dialog->isChanged());
    EXPECT_TRUE(grid.cell(0, GraphicsPage::PictureColumn).style().picture.has_value());
    // The new title sorts before "New Picture", so row numbers taken before this call may no
    // longer fit after it.
    rename(*dialog, grid.rowOfId(grid.rowId(1)), QStringLiteral("Logo"));

    click(dialog->findChild<QPushButton*>(QStringLiteral("cmdApply")));
    // Ordered by id, so the picture added first, still under its default title, comes before the
    // renamed one.
    EXPECT_EQ(stored(), QStringList({"New Picture|1|1", "Logo|1|1"}));
    // Apply leaves the dialog open, and its rows must now carry the stored keys in place of the
    // "NEW|" ones. The grid is in title order, so the keys are sorted before they are compared.
    QStringList keys;
    for (int row = 0; row < list(*dialog).rowCount(); ++row)
        keys << list(*dialog).text(row, "k");
    keys.sort();
    EXPECT_EQ(keys, rowsOf(QStringLiteral("SELECT k FROM pictures ORDER BY k")));
}

TEST_F(PictureLibraryTest, TheFirstRowCanBeRenamedAndReplaced)
{
    storePicture(QStringLiteral("HQ.p1"), QStringLiteral("Banner"));
    storePicture(QStringLiteral("HQ.p2"), QStringLiteral("Crest"));
    auto dialog = open();
    ASSERT_EQ(list(*dialog).rowText(0), "Banner");
    rename(*dialog, 0, QStringLiteral("Wide Banner"));
    Grid& grid = list(*dialog);
    ASSERT_EQ(grid.rowText(0), "Crest") << "the list stays sorted by title";
    ASSERT_EQ(grid.rowText(1), "Wide Banner");
    dialogs().answerFile(pictureFile("new.png", Qt::yellow));
    // Row 1 is the renamed picture in its new place, so the rename and the replacement must both
    // end up on HQ.p1.
    page(*dialog)->replacePicture(1);
    click(dialog->findChild<QPushButton*>(QStringLiteral("cmdOK")));

    EXPECT_EQ(rowsOf(QStringLiteral("SELECT k, title FROM pictures ORDER BY k")),
              QStringList({"HQ.p1|Wide Banner", "HQ.p2|Crest"}));
    ImageBox box;
    box.importBytes(db().scalarNative(QStringLiteral("SELECT pic FROM pictures WHERE k = 'HQ.p1'"))
                        .toByteArray(),
                    ImageBox::StoredFormat);
    // The stored picture was blue, so yellow proves the replacement. In a 4 by 3 picture (2, 2)
    // lies on the bottom row, away from the white corner.
    EXPECT_EQ(box.picture().pixelColor(2, 2), QColor(Qt::yellow));
}

TEST_F(PictureLibraryTest, CancelDropsAnAddedPicture)
{
    storePicture(QStringLiteral("HQ.p1"), QStringLiteral("Banner"));
    const QStringList before = stored();
    auto dialog = open();
    addPicture(*dialog, pictureFile("a.png", Qt::red));
    // An empty path stands for a file dialog that was cancelled.
    dialogs().answerFile(QString());
    page(*dialog)->piccommand(GraphicsPage::AddPicture);
    EXPECT_EQ(list(*dialog).rowCount(), 2) << "a cancelled file dialog adds nothing";
    // The first picture was added and not saved, so Cancel has a question to ask, and No discards
    // the addition.
    dialogs().answer(Dialogs::No);
    click(dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel")));
    EXPECT_EQ(stored(), before);
}

TEST_F(PictureLibraryTest, EverySelectedPictureIsDeletedAndStamped)
{
    for (const char* title : {"A", "B", "C", "D"})
        storePicture(QStringLiteral("HQ.") + QLatin1String(title), QLatin1String(title));
    auto dialog = open();
    Grid& grid = list(*dialog);
    // The gap in the selection matters: if rows were removed one by one from the top by their old
    // numbers, D would no longer be at row 3 once A and B had gone.
    for (int row : {0, 1, 3})
        grid.setRowSelected(row, true);
    page(*dialog)->piccommand(GraphicsPage::DeletePicture);
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.rowText(0), "C");
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT count(*) FROM pictures WHERE deleted IS NULL")),
              QStringList{"4"})
        << "nothing is written before the save";
    click(dialog->findChild<QPushButton*>(QStringLiteral("cmdOK")));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT title FROM pictures WHERE deleted IS NULL")),
              QStringList{"C"});
}

TEST_F(PictureLibraryTest, APictureChangedOrDeletedElsewhereIsRefusedByNameAndTheListShowsTheStore)
{
    // Both local edits work on row 0, which is Banner because the list is sorted by title and
    // Crest is the only other picture.
    const auto renameBanner = [](frmOptions& dialog) {
        rename(dialog, 0, QStringLiteral("Wide Banner"));
    };
    const auto deleteBanner = [](frmOptions& dialog) {
        list(dialog).setRowSelected(0, true);
        page(dialog)->piccommand(GraphicsPage::DeletePicture);
    };
    // `here` is the edit made in the dialog, `elsewhere` the SQL run behind it, `said` the start
    // of the expected refusal, and `listed` the titles shown after Apply. Conflicts are judged by
    // field: a title changed on both sides is refused, but a title changed here and a picture
    // changed there are both kept.
    const struct
    {
        const char* what;
        const char* elsewhere;
        std::function<void(frmOptions&)> here;
        const char* said; // nullptr: saved
        QStringList listed;
    } cases[] = {
        {"stamped deleted, renamed here",
         "UPDATE pictures SET deleted = 46000 WHERE k = 'HQ.p1'",
         renameBanner,
         "The picture \"Banner\" was deleted elsewhere",
         {"Crest"}},
        {"deleted outright, renamed here",
         "DELETE FROM pictures WHERE k = 'HQ.p1'",
         renameBanner,
         "The picture \"Banner\" was deleted elsewhere",
         {"Crest"}},
        {"stamped deleted, deleted here",
         "UPDATE pictures SET deleted = 46000 WHERE k = 'HQ.p1'",
         deleteBanner,
         "The picture \"Banner\" was deleted elsewhere",
         {"Crest"}},
        {"renamed there and here",
         "UPDATE pictures SET title = 'Flag' WHERE k = 'HQ.p1'",
         renameBanner,
         "The picture \"Banner\" was changed elsewhere since it was shown here: its title",
         {"Crest", "Flag"}},
        {"its picture replaced there, renamed here",
         "UPDATE pictures SET pic = x'00' WHERE k = 'HQ.p1'",
         renameBanner,
         nullptr,
         {"Crest", "Wide Banner"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same two stored pictures, whatever the one before did to them.
        db().execNative(QStringLiteral("DELETE FROM pictures"));
        storePicture(QStringLiteral("HQ.p1"), QStringLiteral("Banner"));
        storePicture(QStringLiteral("HQ.p2"), QStringLiteral("Crest"));
        auto dialog = open();
        c.here(*dialog);
        // The outside write comes after the dialog has loaded and been edited, and before Apply,
        // so only the save can notice it.
        db().execNative(QLatin1String(c.elsewhere));
        // Taken after the outside write, so a refused save must leave exactly this, including a
        // row that is gone altogether. hex() turns the picture bytes into comparable text.
        const QStringList before = stored("SELECT title, deleted, hex(pic) FROM pictures");
        dialogs().clear();
        click(dialog->findChild<QPushButton*>(QStringLiteral("cmdApply")));
        if (!c.said) {
            EXPECT_TRUE(dialogs().messages().isEmpty());
            // The "00" is the picture written from outside: saving the new title must not put the
            // dialog's older picture back over it.
            EXPECT_EQ(rowsOf(QStringLiteral("SELECT title || '|' || hex(pic) FROM pictures WHERE "
                                            "k = 'HQ.p1'")),
                      QStringList{"Wide Banner|00"});
        } else {
            ASSERT_EQ(dialogs().messages().size(), 1);
            EXPECT_EQ(dialogs().messages().first().title, QStringLiteral("Changed Elsewhere"));
            EXPECT_EQ(dialogs().messages().first().icon, Dialogs::Icon::Warning);
            EXPECT_TRUE(dialogs().messages().first().text.startsWith(QLatin1String(c.said)))
                << dialogs().messages().first().text.toStdString();
            EXPECT_EQ(stored("SELECT title, deleted, hex(pic) FROM pictures"), before);
        }
        // After a refusal the list drops the local edit and shows the store: the title typed here
        // gives way to "Flag", and a picture deleted elsewhere disappears.
        QStringList listed;
        for (int row = 0; row < list(*dialog).rowCount(); ++row)
            listed << list(*dialog).rowText(row);
        EXPECT_EQ(listed, c.listed) << "the pictures as stored";
    }
}

TEST_F(PictureLibraryTest, AStoredPictureReadsBackAndAReportPrintsItByTitle)
{
    const QString path = pictureFile("logo.png", QColor(10, 20, 30));
    auto dialog = open();
    // The title is left alone, so the picture is stored as "New Picture", the name by which the
    // template below asks for it.
    addPicture(*dialog, path);
    click(dialog->findChild<QPushButton*>(QStringLiteral("cmdOK")));
    ImageBox box;
    box.importBytes(db().scalarNative(QStringLiteral("SELECT pic FROM pictures")).toByteArray(),
                    ImageBox::StoredFormat);
    // Both sides are brought to one pixel format so that only the colours count. The comparison
    // covers the whole picture, white corner included.
    EXPECT_EQ(box.picture().convertToFormat(QImage::Format_RGB32),
              QImage(path).convertToFormat(QImage::Format_RGB32));

    // A report template prints it from the library by its title, bound as the preview binds it.
    Report::Report report(Report::TemplateReader::readBytes(
        R"T(<report format="talvora-report" title="Letterhead">
      <page paper="A5" left="10" top="10" right="10" bottom="10"/>
      <table name="pictures"/>
      <reportHeader height="12"><image picture="New Picture" x="0" y="0" width="10" height="10"/></reportHeader>
    </report>)T",
        QStringLiteral("letterhead.rpt")));
    // Each table of the template is bound to the live pictures. release() gives up the recordset,
    // and the shared pointer built around it becomes its owner.
    for (const Report::TableEntry& table : report.tables())
        table.part->bind(
            table.index,
            std::shared_ptr<Db::Recordset>(
                db().openNative(QStringLiteral("select * from pictures where deleted is null"))
                    .release()));
    const Report::Document document = report.read();
    ASSERT_EQ(document.pageCount(), 1);
    // Page positions are in millimetres and the page is drawn at 96 dots per inch, or about 3.78
    // pixels per millimetre.
    const double pixelsPerMm = 96 / 25.4;
    // With margins of 10 mm, the 10 mm square image covers 10 to 20 mm of the page both ways. Its
    // middle, at 15 mm, is pixel 57 (56.7 rounded) and must have the picture's own colour.
    EXPECT_EQ(
        document.pageImage(0, 96).pixelColor(qRound(15 * pixelsPerMm), qRound(15 * pixelsPerMm)),
        QColor(10, 20, 30));
}

} // namespace
