// Saving the art editor: a new art with its grades, ratings and icons, the values a grade is
// stored with, the rating days as typed, the logo question, saves that fail leaving the
// database as it was, and saves told as saved when what follows them fails.
#include "core/DataLinks.h"
#include "core/ui/RefreshListeners.h"
#include "devices/ui/frmback.h"
#include "grading/ArtStore.h"
#include "grading/ui/dlgStyles.h"
#include "platform/base/Clock.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/ui/GridView.h"
#include "tests/support/CountBoxCases.h"
#include "tests/support/FailingStatements.h"
#include "tests/support/SchemaTest.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// The list of arts as the save tells it.
class ArtsListStandIn : public QWidget, public ArtDetailListener
{
    Q_OBJECT
    Q_INTERFACES(ArtDetailListener)
public:
    void updateart(const QString& artKey, const QString& artName) override
    {
        told << artKey + QLatin1Char('=') + artName;
    }
    QStringList told;
};

QColor middle(const QPixmap& picture)
{
    return picture.toImage().pixelColor(8, 8);
}

} // namespace

class ArtSaveTest : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        db().execute(QStringLiteral("insert into art (db, k, name, ratingdays, display) values "
                                    "('HQ', 'HQ.tkd', 'Taekwondo', 90, True)"));
        db().execute(QStringLiteral(
            "insert into belts (db, k, art, [level], description, points, colour, deleted) values "
            "('HQ', 'HQ.b0', 'HQ.tkd', 0, 'White', Null, 16777215, Null), "
            "('HQ', 'HQ.b1', 'HQ.tkd', 1, 'Yellow', 20, 65535, Null), "
            "('HQ', 'HQ.b2', 'HQ.tkd', 2, 'Orange', 30, 42495, 45000.5), "
            "('HQ', 'HQ.b3', 'HQ.tkd', 3, 'Green', 40, 32768, Null)"));
        db().execute(
            QStringLiteral("insert into ratings (db, k, artk, name, points, font, call) values "
                           "('HQ', 'HQ.r1', 'HQ.tkd', 'Gold', 20, 255, True)"));
        DataLinks::reloadlists(); // as a login does
    }

    void TearDown() override
    {
        editor.reset();
        db().clearFailure();
        SchemaTest::TearDown();
    }

    dlgStyles& open(const QString& key)
    {
        editor = std::make_unique<dlgStyles>();
        EXPECT_TRUE(editor->setstyle(key, false));
        editor->show();
        return *editor;
    }
    int row(Grid& grid, const QString& key, const QString& text)
    {
        for (int r = 0; r < grid.rowCount(); ++r)
            if (grid.text(r, key) == text)
                return r;
        ADD_FAILURE() << "no row " << text.toStdString();
        return -1;
    }
    void select(Grid& grid, int r)
    {
        grid.clearSelection();
        grid.setRowSelected(r, true);
        grid.setCurrentRow(r);
    }
    // As the user double-clicks a cell of the grade list.
    void doubleClick(int r, int column)
    {
        auto* view = editor->findChild<GridView*>("tlstBelts");
        view->grid().flushView();
        const QModelIndex index = view->grid().itemModel()->indexOfRow(r, column);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                           view->visualRect(index).center());
    }
    void clickOk() { editor->findChild<QPushButton*>("cmdOK")->click(); }
    QString iconFile(const QString& name, Qt::GlobalColor colour)
    {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(colour);
        const QString path = homeFile(name);
        EXPECT_TRUE(image.save(path, "ICO"));
        return path;
    }
    // Every row of the three tables, to compare before and after a failed save.
    QString snapshot()
    {
        QStringList rows;
        for (const char* sql : {"select * from art order by id", "select * from belts order by id",
                                "select * from ratings order by id"}) {
            const auto rs = db().openNative(QString::fromLatin1(sql));
            for (; !rs->eof(); rs->moveNext()) {
                QStringList fields;
                for (int f = 0; f < rs->fieldCount(); ++f)
                    fields << rs->value(f).toString();
                rows << fields.join(QLatin1Char('|'));
            }
        }
        return rows.join(QLatin1Char('\n'));
    }
    QVariant belt(const QString& k, const char* column)
    {
        return db().scalarNative(
            QStringLiteral("select [%1] from belts where k = ?").arg(QLatin1String(column)), {k});
    }

    std::unique_ptr<dlgStyles> editor;
};

TEST_F(ArtSaveTest, NewArtIsStoredWithKeyedGradesRatingsAndIcon)
{
    frmback background;
    ArtsListStandIn artList;
    artList.show();
    open(QString());
    editor->findChild<QLineEdit*>("txtname")->setText(QStringLiteral("Judo"));
    editor->findChild<QLineEdit*>("txtrating")->setText(QStringLiteral("45 days"));
    const QString green = iconFile(QStringLiteral("judo.ico"), Qt::green);
    dialogs().answerFile(green);
    editor->findChild<QPushButton*>("cmdchangeicon")->click();

    Grid& grades = editor->grades();
    editor->cmdAdd_Click();
    grades.setValue(grades.currentRow(), "description", "White");
    editor->cmdAdd_Click();
    grades.setValue(grades.currentRow(), "description", "Yellow");
    grades.setValue(grades.currentRow(), "points", 12);
    editor->cmdradd_Click();
    Grid& ratings = editor->ratings();
    ratings.setValue(ratings.currentRow(), "name", "Keen");
    ratings.setValue(ratings.currentRow(), "points", 6);

    clickOk();
    ASSERT_TRUE(dialogs().messages().isEmpty()) << dialogs().messages()[0].text.toStdString();
    EXPECT_FALSE(editor->isVisible());

    const auto art = db().openNative("select * from art where name = 'Judo'");
    ASSERT_FALSE(art->eof());
    const QString key = art->text("k");
    EXPECT_EQ(key, QStringLiteral("HQ.") + art->text("id"));
    EXPECT_EQ(art->longValue("ratingdays"), 45);
    EXPECT_TRUE(art->boolValue("display"));
    EXPECT_EQ(art->text("icon"), green);
    EXPECT_TRUE(art->isNull("logo"));

    const auto belts = db().openNative("select * from belts where art = ? order by [level]", {key});
    QStringList names;
    for (; !belts->eof(); belts->moveNext()) {
        names << belts->text("description");
        EXPECT_EQ(belts->text("k"), QStringLiteral("HQ.") + belts->text("id"));
    }
    EXPECT_EQ(names, (QStringList{"White", "Yellow"}));
    const auto keen = db().openNative("select * from ratings where artk = ?", {key});
    ASSERT_FALSE(keen->eof());
    EXPECT_EQ(keen->text("name"), "Keen");
    EXPECT_EQ(keen->text("k"), QStringLiteral("HQ.") + keen->text("id"));

    EXPECT_EQ(artList.told, QStringList{key + "=Judo"});
    EXPECT_EQ(middle(background.getbitmap16("art|" + key)), QColor(Qt::green));
}

TEST_F(ArtSaveTest, GradeIconsChosenBeforeTheFirstSaveGoToTheNewBelts)
{
    frmback background;
    open(QStringLiteral("HQ.tkd"));
    Grid& grades = editor->grades();
    const QString paths[] = {iconFile(QStringLiteral("tip|red.ico"), Qt::red),
                             iconFile(QStringLiteral("tip.ico"), Qt::blue)};
    const char* names[] = {"Yellow tip", "Green tip"};
    for (int i = 0; i < 2; ++i) {
        select(grades, row(grades, "description", i == 0 ? "Yellow" : "Green"));
        editor->cmdAdd_Click();
        grades.setValue(grades.currentRow(), "description", names[i]);
        dialogs().answerFile(paths[i]);
        doubleClick(grades.currentRow(), 1);
    }
    clickOk();
    ASSERT_TRUE(dialogs().messages().isEmpty());
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i]);
        const QString k =
            db().scalarNative("select k from belts where description = ?", {names[i]}).toString();
        ASSERT_FALSE(k.isEmpty());
        EXPECT_EQ(belt(k, "icon").toString(), paths[i]);
        EXPECT_EQ(middle(background.getbitmap16(k)), i == 0 ? QColor(Qt::red) : QColor(Qt::blue));
    }
}

TEST_F(ArtSaveTest, GradesAreStoredWithTheirRequirementsColoursAndStamps)
{
    open(QStringLiteral("HQ.tkd"));
    Grid& grades = editor->grades();
    // Yellow: points typed 0, so no requirement; Green: deleted now; Orange (deleted before)
    // reinstated; a new grade without a colour and with an apostrophe.
    grades.setValue(row(grades, "description", "Yellow"), "points", 0);
    select(grades, row(grades, "description", "Green"));
    editor->cmdDelete_Click();
    dialogs().answer(Dialogs::Ok);
    select(grades, row(grades, "description", "Orange"));
    doubleClick(row(grades, "description", "Orange"), 2);
    select(grades, row(grades, "description", "Green"));
    editor->cmdAdd_Click();
    const int added = grades.currentRow();
    grades.setValue(added, "description", "Teacher's belt");
    grades.clearValue(added, "color");
    grades.setValue(added, "age", 18);
    // A grade deleted before, deleted again: its first stamp stays.
    db().execute(QStringLiteral("insert into belts (db, k, art, [level], description, deleted) "
                                "values ('HQ', 'HQ.b9', 'HQ.tkd', 9, 'Red', 44000)"));
    ASSERT_TRUE(dialogs().wasAsked("Do you wish to reinstate grade 'Orange'?"));
    dialogs().clear();

    clickOk();
    ASSERT_TRUE(dialogs().messages().isEmpty()) << dialogs().messages()[0].text.toStdString();
    EXPECT_TRUE(belt("HQ.b1", "points").isNull()) << "0 is no requirement";
    EXPECT_TRUE(belt("HQ.b2", "deleted").isNull()) << "reinstated";
    EXPECT_EQ(belt("HQ.b2", "colour").toLongLong(), 42495);
    EXPECT_NEAR(belt("HQ.b3", "deleted").toDouble(), 45611.6041667, 1e-6);
    const QString teacher =
        db().scalarNative("select k from belts where description = ?", {"Teacher's belt"})
            .toString();
    ASSERT_FALSE(teacher.isEmpty());
    EXPECT_EQ(belt(teacher, "colour").toLongLong(), 16777215);
    EXPECT_EQ(belt(teacher, "age").toInt(), 18);
    EXPECT_TRUE(belt(teacher, "points").isNull());
    EXPECT_EQ(belt(teacher, "level").toInt(), 4);
    EXPECT_EQ(belt("HQ.b3", "level").toInt(), 3);

    // Green deleted again in a later editor keeps its stamp.
    Clock::advance(86400);
    open(QStringLiteral("HQ.tkd"));
    editor->findChild<QLineEdit*>("txtrating")->setText("91");
    clickOk();
    EXPECT_NEAR(belt("HQ.b3", "deleted").toDouble(), 45611.6041667, 1e-6);
    EXPECT_DOUBLE_EQ(belt("HQ.b9", "deleted").toDouble(), 44000);
}

TEST_F(ArtSaveTest, AnArtSavedIsToldAsSavedWhenWhatFollowsTheCommitFails)
{
    const int afterCommit = failEachStatementAfterTheCommit(
        db(), dialogs(),
        {.reset =
             [&] {
                 editor.reset();
                 db().execNative("update art set ratingdays = 90");
                 open(QStringLiteral("HQ.tkd"));
                 editor->findChild<QLineEdit*>("txtrating")->setText(QStringLiteral("45"));
             },
         .save = [&] { clickOk(); },
         .stored =
             [&] {
                 return db()
                     .scalarNative("select ratingdays from art where k = 'HQ.tkd'")
                     .toString();
             },
         .expectShown = [&] { EXPECT_FALSE(editor->isVisible()) << "OK closed the editor"; }});
    EXPECT_GE(afterCommit, 1) << "a statement after the commit was failed";
}

TEST_F(ArtSaveTest, ALogoFarFromSquareAsksFirst)
{
    struct Case
    {
        int width;
        int height;
        bool asks;
    };
    const Case cases[] = {{100, 102, false}, {102, 100, false}, {100, 103, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.width).arg(c.height).toStdString());
        dialogs().clear();
        QImage logo(c.width, c.height, QImage::Format_RGB32);
        logo.fill(Qt::darkRed);
        const QString path = homeFile(QStringLiteral("logo.bmp"));
        ASSERT_TRUE(logo.save(path, "BMP"));
        open(QStringLiteral("HQ.tkd"));
        dialogs().answerFile(path);
        editor->Command1_Click();
        const QString before = snapshot();
        if (c.asks) {
            dialogs().answer(Dialogs::Cancel);
            clickOk();
            EXPECT_EQ(snapshot(), before);
            EXPECT_TRUE(editor->isVisible());
            EXPECT_TRUE(editor->changed());
            dialogs().answer(Dialogs::Ok);
            clickOk();
            EXPECT_EQ(dialogs().messages().size(), 2) << "every save asks again";
            EXPECT_EQ(dialogs().messages()[0].title, "Non-Square logo detected");
        } else {
            clickOk();
            EXPECT_TRUE(dialogs().messages().isEmpty());
        }
        EXPECT_FALSE(editor->isVisible());
        QImage stored;
        ASSERT_TRUE(stored.loadFromData(
            db().scalarNative("select logo from art where k = 'HQ.tkd'").toByteArray(), "PNG"));
        EXPECT_EQ(stored.size(), QSize(c.width, c.height));
    }
}

TEST_F(ArtSaveTest, AFailedSaveWritesNothingAndKeepsTheEditorOpen)
{
    struct Case
    {
        const char* what;
        std::function<void(dlgStyles&)> prepare;
        const char* message;
    };
    const Case cases[] = {
        {"rating points not a number",
         [](dlgStyles& editor) {
             editor.ratings().setValue(0, "points", "abc");
             editor.change();
         },
         "\"abc\" in Min Points is not a number"},
        {"the third belt statement fails",
         [this](dlgStyles& editor) {
             editor.change();
             // The art row, then White, Yellow, Orange (two statements): the third belt one.
             db().failStatement(4);
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs().clear();
        open(QStringLiteral("HQ.tkd"));
        editor->findChild<QLineEdit*>("txtname")->setText("Taekwondo WT");
        const QString before = snapshot();
        c.prepare(*editor);
        clickOk();
        db().clearFailure();
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_TRUE(editor->changed());
        ASSERT_EQ(dialogs().messages().size(), 1);
        if (c.message) {
            EXPECT_TRUE(dialogs().messages()[0].text.contains(QString::fromLatin1(c.message)))
                << dialogs().messages()[0].text.toStdString();
        }
    }
}

// A record of the art deleted elsewhere is refused by the name the editor lists it under, and
// nothing of the save is written.
TEST_F(ArtSaveTest, ARecordDeletedElsewhereIsRefusedByNameAndNothingIsWritten)
{
    const auto yellow = [](bool deleted) {
        ArtChanges::Grade grade;
        grade.k = QStringLiteral("HQ.b1");
        grade.level = 1;
        grade.name = QStringLiteral("Yellow Tag");
        grade.deleted = deleted;
        return grade;
    };
    ArtChanges::Rating gold;
    gold.k = QStringLiteral("HQ.r1");
    gold.name = QStringLiteral("Gold");
    gold.points = 20;
    struct Case
    {
        const char* elsewhere;
        const char* undo;
        std::function<void(ArtChanges&)> edit;
        const char* named;
    };
    const Case cases[] = {
        {"update art set deleted = 46100 where k = 'HQ.tkd'",
         "update art set deleted = null where k = 'HQ.tkd'", [](ArtChanges&) {},
         "The art \"Taekwondo WT\""},
        {"delete from belts where k = 'HQ.b1'",
         "insert into belts (db, k, art, [level], description) values "
         "('HQ', 'HQ.b1', 'HQ.tkd', 1, 'Yellow')",
         [&](ArtChanges& art) { art.grades << yellow(false); }, "The grade \"Yellow Tag\""},
        {"delete from belts where k = 'HQ.b1'",
         "insert into belts (db, k, art, [level], description) values "
         "('HQ', 'HQ.b1', 'HQ.tkd', 1, 'Yellow')",
         [&](ArtChanges& art) { art.grades << yellow(true); }, "The grade \"Yellow Tag\""},
        {"update ratings set deleted = 46100 where k = 'HQ.r1'",
         "update ratings set deleted = null where k = 'HQ.r1'",
         [&](ArtChanges& art) { art.ratings << gold; }, "The rating \"Gold\""},
        {"update ratings set deleted = 46100 where k = 'HQ.r1'",
         "update ratings set deleted = null where k = 'HQ.r1'",
         [&](ArtChanges& art) {
             art.ratings << gold;
             art.ratings.last().hidden = true;
         },
         "The rating \"Gold\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elsewhere);
        ArtChanges art;
        art.artkey = QStringLiteral("HQ.tkd");
        art.name = QStringLiteral("Taekwondo WT");
        art.ratingdays = 90;
        // The art as the editor read and showed it.
        art.read = Db::storedFields(
            db(), {QStringLiteral("[art]"), QStringLiteral("k"), art.artkey, {}, {}},
            ArtStore::artColumns());
        art.shown = ArtStore::artValues(art);
        c.edit(art);
        db().execNative(QLatin1String(c.elsewhere));
        const QString before = snapshot();
        try {
            ArtStore::save(art);
            ADD_FAILURE() << "a record gone since was written";
        } catch (const Db::RecordGoneError& gone) {
            EXPECT_EQ(gone.message(),
                      QLatin1String(c.named) + QLatin1String(" was deleted elsewhere since it was "
                                                             "shown here, so nothing was saved."));
        }
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(db().inTransaction());
        db().execNative(QLatin1String(c.undo));
    }
}

TEST_F(ArtSaveTest, ACopyIsStoredAsANewArtWithItsOwnGradesAndRatings)
{
    const QString icon = iconFile(QStringLiteral("tkd.ico"), Qt::yellow);
    db().execute("update art set icon = ? where k = 'HQ.tkd'", {icon});
    frmback background;
    editor = std::make_unique<dlgStyles>();
    ASSERT_TRUE(editor->setstyle(QStringLiteral("HQ.tkd"), true));
    editor->show();
    editor->findChild<QLineEdit*>("txtname")->setText(QStringLiteral("Taekwondo juniors"));
    clickOk();
    ASSERT_TRUE(dialogs().messages().isEmpty());

    const QString copy =
        db().scalarNative("select k from art where name = 'Taekwondo juniors'").toString();
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_NE(copy, "HQ.tkd");
    EXPECT_EQ(db().scalarNative("select icon from art where k = ?", {copy}).toString(), icon);
    EXPECT_EQ(middle(background.getbitmap16("art|" + copy)), QColor(Qt::yellow));
    QStringList grades;
    const auto belts =
        db().openNative("select description, k from belts where art = ? order by [level]", {copy});
    for (; !belts->eof(); belts->moveNext()) {
        grades << belts->text("description");
        EXPECT_FALSE(belts->text("k").startsWith("HQ.b")) << "a belt of its own";
    }
    EXPECT_EQ(grades, (QStringList{"White", "Yellow", "Green"})) << "deleted grades stay behind";
    EXPECT_EQ(db().scalarNative("select name from ratings where artk = ?", {copy}).toString(),
              "Gold");
    EXPECT_EQ(db().scalarNative("select count(*) from belts where art = 'HQ.tkd'").toInt(), 4);
    EXPECT_EQ(db().scalarNative("select count(*) from ratings where artk = 'HQ.tkd'").toInt(), 1);
}

TEST_F(ArtSaveTest, TheRatingDaysAreTheNumberTypedFirstAndLettersAreRefusedAtOk)
{
    expectCountBox(
        {.caption = QStringLiteral("Calculate based on last ... days"),
         .open =
             [&] {
                 editor.reset();
                 db().execNative("update art set ratingdays = 90");
                 return open(QStringLiteral("HQ.tkd")).findChild<QLineEdit*>("txtrating");
             },
         .ok = [&] { clickOk(); },
         .stored =
             [&] { return db().scalarNative("select ratingdays from art where k = 'HQ.tkd'"); }},
        {{"abc", nullptr},
         {"", nullptr}, // a blank has no "none": it would count today alone
         {"-1", nullptr},
         {"7.5", nullptr},
         {"1e3", nullptr},
         {"12 days", "12", "12"},
         {"3650", "3650"},
         {"3651", nullptr}},
        dialogs());
}

#include "ArtSaveTest.moc"

TEST_F(ArtSaveTest, AnArtWithNoRatingDaysStoredIsRenamedLeavingThemAsStored)
{
    db().execNative("update art set ratingdays = null where k = 'HQ.tkd'");
    open(QStringLiteral("HQ.tkd"));
    editor->findChild<QLineEdit*>("txtname")->setText(QStringLiteral("Tae Kwon Do"));
    clickOk();
    EXPECT_TRUE(dialogs().messages().isEmpty());
    EXPECT_EQ(db().scalarNative("select name from art where k = 'HQ.tkd'").toString(),
              QStringLiteral("Tae Kwon Do"));
    EXPECT_TRUE(db().scalarNative("select ratingdays from art where k = 'HQ.tkd'").isNull());
}
