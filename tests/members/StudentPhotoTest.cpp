// The member's photo on the member window: pictures dropped on the frame, on the window and on
// a member's row, the editor they open, what Cancel and OK leave, the Picture and File menus,
// and the photo stored by the save.
#include "core/ChunkFile.h"
#include "lists/DragSource.h"
#include "lists/ui/cDrag.h"
#include "members/ui/dlgCrop.h"
#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/RowEditor.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "tests/lists/GridPoints.h"
#include "tests/members/ScheduleStandIn.h"
#include "tests/members/StudentWindowFixture.h"
#include "tests/support/DragLeave.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

// The format is fixed to RGB32 because QImage's equality also compares formats. The tests convert
// what they read back to the same format before comparing it with an image made here.
QImage flat(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Encodes the image in memory as the Picture column takes it. PNG loses nothing, so a test may
// compare a photo stored this way with its source for equality, which a JPEG would not allow.
QByteArray png(const QImage& image)
{
    QByteArray bytes;
    // The buffer writes into the byte array through its pointer, so the array is declared first
    // and outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Wraps paths as a file drag or a file clipboard would carry them. Just names are turned into
// URLs, so a path need not exist unless the editor is to open it. The caller keeps the result
// alive for as long as the events that point to it.
std::unique_ptr<QMimeData> files(const QStringList& paths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

} // namespace

class StudentPhotoTest : public StudentWindowTest
{
protected:
    void SetUp() override
    {
        StudentWindowTest::SetUp();
        // The hour is deliberately not midnight. A test can then tell a stored day, whose time
        // reads 0:00, from a stored moment, whose time would read 10:00.
        Clock::setFixed(QDateTime(QDate(2026, 3, 14), QTime(10, 0)));
    }
    void TearDown() override
    {
        // The drag source, the fixed clock and the clipboard are shared by the whole process and
        // would leak into the next test. The view one test registers as drag source has already
        // been destroyed with that test's body when this runs.
        DragSource::clear();
        Clock::clearFixed();
        QApplication::clipboard()->clear();
        StudentWindowTest::TearDown();
    }

    // Writes a real picture file into the test's folder and returns its path. A failed write is
    // reported with the file's name, but the path is returned all the same, so the test goes on.
    QString picture(const QString& name, const QImage& image)
    {
        const QString path = m_dir.filePath(name);
        // A null format leaves Qt to choose the encoder from the file's suffix. Just the suffix
        // "jpeg" is named outright: "portrait.jpeg" gives "JPEG" and is saved as "JPG", while
        // "phone.jpg" and "scan.TIFF" go by their own suffix.
        const QString format = QFileInfo(name).suffix().toUpper();
        EXPECT_TRUE(image.save(path, format == QLatin1String("JPEG") ? "JPG" : nullptr))
            << name.toStdString();
        return path;
    }
    // Puts a photo in the member's row behind the window's back, leaving the day of the last photo
    // alone. The tests call it before they open the member, so that the window loads it.
    void storePhoto(const QString& key, const QImage& image)
    {
        db().execNative(QStringLiteral("UPDATE members SET Picture=? WHERE k=?"),
                        {png(image), key});
    }
    // Reads the column from the database and not from the window, so it shows what a save really
    // wrote. The name is bracketed because columns such as "last photo" contain a space, and the
    // key is bound as a parameter.
    QVariant stored(const QString& column, const QString& key = annKey())
    {
        return db().scalarNative(QStringLiteral("SELECT [%1] FROM members WHERE k=?").arg(column),
                                 {key});
    }
    // The picture the window holds at this moment, accepted or not, brought to the format of
    // flat() so that the two can be compared with ==.
    static QImage working(frmStudent* w)
    {
        return w->workingPhoto().picture().convertToFormat(QImage::Format_RGB32);
    }
    static QLabel* frame(frmStudent* w) { return child<QLabel>(w, "pic"); }

    // Drags the data over the target as the desktop does; whether the target takes it.
    static bool dragOver(QWidget* target, const QMimeData& data)
    {
        // A drop event starts out ignored, so a target that does nothing with it counts as one
        // that refuses.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        const bool taken = enter.isAccepted();
        // The drag is ended after the answer was read and without a drop, so that several kinds of
        // data can be tried on the same target one after another.
        leaveDrag(target);
        return taken;
    }
    // The drag comes in first: the drop goes where the entering drag was taken.
    static void drop(QWidget* target, const QMimeData& data)
    {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // Sent whether or not the drag was taken, which lets a test show that refused data opens
        // nothing. The data is only pointed to, so it must live until the drop has been handled.
        QDropEvent event(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    // Runs the trigger and works the editor it opens; Cancel closes it when the work leaves it
    // open. False when no editor opened.
    static bool withEditor(frmStudent* w, const std::function<void()>& trigger,
                           const std::function<void(dlgCrop&)>& work)
    {
        bool seen = false;
        QPointer<QObject> guard(w);
        // Queued before the trigger because a trigger that opens the editor does not come back
        // until the editor is closed. The timer then fires inside the editor's own event loop. It
        // fires before this function returns in either case, so capturing the locals by reference
        // holds.
        QTimer::singleShot(0, w, [&] {
            auto* editor = w->findChild<dlgCrop*>();
            if (!editor)
                return;
            // The start action runs once the editor is up.
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return editor->startaction == dlgCrop::StartNothing; }));
            // Set before the work runs, so the result says that an editor opened, even if an
            // assertion ends the work early.
            seen = true;
            work(*editor);
            // After OK or Escape in the work the editor is already hidden and nothing is clicked.
            // An ASSERT that fails inside the work leaves just the work, so the editor is still
            // open here and must be closed, or the trigger would never return.
            if (editor->isVisible())
                child<QPushButton>(editor, "CancelButton")->click();
        });
        trigger();
        // A trigger that opened nothing leaves the timer to run now.
        QCoreApplication::processEvents();
        return seen;
    }

    // The actions of a menu of the window's bar after the menu opened (enabling run).
    static QList<QAction*> openMenu(frmStudent* w, const QString& label)
    {
        // The label must match to the letter, ampersand included: the bar has "Picture" without
        // one and "&File" with one.
        for (QAction* action : child<QMenuBar>(w, "ctbmenu")->actions()) {
            if (action->text() == label && action->menu()) {
                // popup() returns at once, unlike exec(), but still announces that the menu is
                // about to show. That is where the items get their enabled state, so reading the
                // actions without this step could give the state of an earlier opening.
                action->menu()->popup(QPoint(0, 0));
                action->menu()->hide();
                return action->menu()->actions();
            }
        }
        ADD_FAILURE() << "no menu " << label.toStdString();
        return {};
    }
    static QAction* item(const QList<QAction*>& actions, const QString& caption)
    {
        for (QAction* action : actions) {
            // A menu text may carry its shortcut after a tab, so just the part before it is
            // compared. A text of "Cu&t", a tab and "Ctrl+X" would match the caption "Cu&t".
            if (action->text().section(QLatin1Char('\t'), 0, 0) == caption)
                return action;
        }
        ADD_FAILURE() << "no item " << caption.toStdString();
        return nullptr;
    }
    // Opens the menu afresh on each call, so a map taken earlier does not follow later changes of
    // the window. A missing item is reported by item() and left out of the map, where looking it
    // up gives false.
    static QMap<QString, bool> pictureItems(frmStudent* w)
    {
        const QList<QAction*> actions = openMenu(w, QStringLiteral("Picture"));
        QMap<QString, bool> enabled;
        for (const char* caption : {"Cu&t", "&Copy", "&Paste", "Clea&r", "&Load", "&Edit..."})
            if (QAction* a = item(actions, QLatin1String(caption)))
                enabled[QLatin1String(caption)] = a->isEnabled();
        return enabled;
    }

    // Google Test makes a new fixture object for each test, so each test has a folder of its own,
    // removed with its files when the fixture goes.
    QTemporaryDir m_dir;
};

// Follows one photo all the way: the drop, the crop that gives it the shape, OK, the window's
// working copy, and at last the row in the database. The same pixels are expected at each station.
TEST_F(StudentPhotoTest, APhonePhotoDroppedIsCroppedTakenAndSavedWithTheDay)
{
    frmStudent* w = open(annKey());
    ASSERT_NE(w, nullptr);
    const QString phone = picture(QStringLiteral("phone.jpg"), flat(400, 300, qRgb(200, 30, 30)));
    auto data = files({phone});
    ASSERT_TRUE(dragOver(frame(w), *data));

    // The comparisons use what the editor held after the crop and not the original colour, because
    // a JPEG file need not give back exactly the pixels it was made from.
    QImage taken;
    ASSERT_TRUE(withEditor(
        w, [&] { drop(frame(w), *data); },
        [&](dlgCrop& editor) {
            // The largest frame of the photo's shape is proposed; the picture has not the shape.
            EXPECT_EQ(editor.selection(), (PhotoCrop::Rect{0, 0, 250, 300}));
            auto* ok = child<QPushButton>(&editor, "OKButton");
            EXPECT_FALSE(ok->isEnabled());
            // Cropping is what unlocks OK: the picture becomes the selected 250 by 300, which has
            // the shape, and the selection is used up.
            child<QPushButton>(&editor, "cmdcrop")->click();
            EXPECT_EQ(editor.picture().size(), QSize(250, 300));
            EXPECT_TRUE(editor.selection().none());
            ASSERT_TRUE(ok->isEnabled());
            // Copied before OK is clicked, since the editor closes with that click.
            taken = editor.picture().picture().convertToFormat(QImage::Format_RGB32);
            ok->click();
        }));
    EXPECT_TRUE(w->dirty());
    EXPECT_TRUE(w->windowTitle().endsWith(QLatin1Char('*')));
    ASSERT_FALSE(frame(w)->pixmap().isNull()) << "the frame shows the photo";
    EXPECT_EQ(working(w), taken);
    // Nothing reaches the database before the save.
    EXPECT_TRUE(stored(QStringLiteral("Picture")).isNull());
    EXPECT_TRUE(stored(QStringLiteral("last photo")).isNull());

    // Shortcuts work just in the active window, so Ctrl+S would go nowhere if the test did not
    // wait for the activation.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QTest::keyClick(child<QLineEdit>(w, "txtgiven"), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(w->dirty());
    EXPECT_EQ(Db::RowEditor(db(), QStringLiteral("members"), annKey())
                  .dateValue(QStringLiteral("last photo"))
                  .date(),
              QDate(2026, 3, 14));
    // What was stored reads back pixel for pixel.
    ImageBox back;
    // Decoded by the same class that holds the working photo, so the check covers the stored
    // format in both directions, writing and reading.
    back.importBytes(stored(QStringLiteral("Picture")).toByteArray(), ImageBox::StoredFormat);
    EXPECT_EQ(back.picture().convertToFormat(QImage::Format_RGB32), taken);
}

TEST_F(StudentPhotoTest, TheFrameTakesABitmapOrOnePictureFileAndTheWindowAnyOneFile)
{
    frmStudent* w = open(annKey());
    ASSERT_NE(w, nullptr);
    // None of these four files is created. The answer to an entering drag therefore depends on the
    // number of files and their names, and not on what is in them.
    const QString tiff = m_dir.filePath(QStringLiteral("scan.TIFF"));
    const QString wbmp = m_dir.filePath(QStringLiteral("phone.wbmp"));
    const QString psd = m_dir.filePath(QStringLiteral("art.psd"));
    const QString text = m_dir.filePath(QStringLiteral("notes.txt"));
    auto bitmap = std::make_unique<QMimeData>();
    bitmap->setImageData(flat(10, 12, qRgb(1, 2, 3)));
    auto words = std::make_unique<QMimeData>();
    words->setText(QStringLiteral("a photo"));
    struct Case
    {
        const char* what;
        std::unique_ptr<QMimeData> data;
        bool frameTakes;
        bool windowTakes;
    };
    // The upper-case .TIFF shows that the case of a suffix does not matter. Neither target's rule
    // contains the other's: a bitmap is for the frame alone, while a .psd or a text file is for
    // the window alone.
    Case cases[] = {
        {"one .TIFF file", files({tiff}), true, true},
        {"one .wbmp file", files({wbmp}), true, true},
        {"a bitmap", std::move(bitmap), true, false},
        {"two picture files", files({tiff, wbmp}), false, false},
        {"a .psd file", files({psd}), false, true},
        {"a text file", files({text}), false, true},
        {"text", std::move(words), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(dragOver(frame(w), *c.data), c.frameTakes);
        EXPECT_EQ(dragOver(w, *c.data), c.windowTakes);
    }
}

// A picture of 60 by 72 already has the shape of 5 to 6, and a drop event on the window opens the
// editor on it all the same. A direct DropPicture call takes a fitting picture at once.
TEST_F(StudentPhotoTest, OneFileDroppedElsewhereOnTheWindowOpensTheEditorOnIt)
{
    frmStudent* w = open(annKey());
    ASSERT_NE(w, nullptr);
    // Not a name the frame takes, but the window takes any one file.
    const QString jpeg = picture(QStringLiteral("portrait.jpeg"), flat(60, 72, qRgb(0, 0, 255)));
    auto data = files({jpeg});
    QSize shown;
    EXPECT_TRUE(withEditor(
        w, [&] { drop(w, *data); }, [&](dlgCrop& editor) { shown = editor.picture().size(); }));
    EXPECT_EQ(shown, QSize(60, 72));
    // Cancelled: the member still has no photo.
    EXPECT_TRUE(w->workingPhoto().isEmpty());
    EXPECT_FALSE(w->dirty());

    // The same file named twice still counts as two files, so the drop is refused and no editor
    // opens.
    auto two = files({jpeg, jpeg});
    EXPECT_FALSE(withEditor(
        w, [&] { drop(w, *two); }, [](dlgCrop&) {}));
}

// The green photo comes from the database and the red one from a dropped file, so a single pixel
// tells which of them the window holds at each step.
TEST_F(StudentPhotoTest, CancelBringsBackTheAcceptedPhotoAndTwoAcceptsKeepTheDay)
{
    const QImage green = flat(100, 120, qRgb(0, 200, 0));
    storePhoto(annKey(), green);
    frmStudent* w = open(annKey());
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(working(w), green);

    const QString red = picture(QStringLiteral("red.png"), flat(100, 120, qRgb(255, 0, 0)));
    auto data = files({red});
    ASSERT_TRUE(withEditor(
        w, [&] { drop(frame(w), *data); },
        [&](dlgCrop& editor) {
            EXPECT_EQ(qRed(editor.picture().picture().pixel(0, 0)), 255);
            // The window's working picture is the dropped one while the editor is open.
            EXPECT_EQ(qRed(working(w).pixel(0, 0)), 255);
            // Escape has to do the same as the Cancel button. The editor is closed after it, so
            // withEditor clicks nothing more.
            QTest::keyClick(&editor, Qt::Key_Escape);
        }));
    EXPECT_EQ(working(w), green);
    EXPECT_FALSE(w->dirty());

    // The photo is accepted at 10:00 and again at 11:00 of the same day. Both must leave the same
    // value, 14 March at 0:00; a value holding the time would differ between the two.
    for (int accept = 0; accept < 2; ++accept) {
        ASSERT_TRUE(withEditor(
            w, [&] { drop(frame(w), *data); },
            [](dlgCrop& editor) { child<QPushButton>(&editor, "OKButton")->click(); }));
        Clock::advance(3600);
    }
    EXPECT_EQ(qRed(working(w).pixel(0, 0)), 255);
    EXPECT_EQ(w->dbmember().dateValue(QStringLiteral("last photo")).date(), QDate(2026, 3, 14));
    EXPECT_EQ(w->dbmember().dateValue(QStringLiteral("last photo")).time(), QTime(0, 0))
        << "a day, no time";
}

// Three rows are dragged and just the last, HQ.m4, belongs to a member with a photo. The drop has
// to pass over HQ.m2 and HQ.m3 and not stop at the first row.
TEST_F(StudentPhotoTest, OfMemberRowsDraggedOnThePhotoTheFirstWithAPhotoIsTaken)
{
    Db::Connection& conn = db();
    conn.execNative(QStringLiteral("INSERT INTO members (db, k, [Given Names], Surname, Family, "
                                   "active) VALUES ('HQ','HQ.m2','Bo','Lee','HQ.f1',1), "
                                   "('HQ','HQ.m3','Cy','Lee','HQ.f1',1), "
                                   "('HQ','HQ.m4','Di','Lee','HQ.f1',1)"));
    const QImage blue = flat(50, 60, qRgb(0, 0, 250));
    storePhoto(QStringLiteral("HQ.m4"), blue);
    frmStudent* w = open(annKey());
    ASSERT_NE(w, nullptr);

    QWidget list;
    auto* view = new GridView(&list);
    Grid& grid = view->grid();
    grid.topLevel().setColumnCount(1);
    for (const char* key : {"HQ.m2", "HQ.m3", "HQ.m4"}) {
        const int row = grid.addRow(QLatin1String(key));
        // The row's "is" and "k" values say what it stands for and whose it is; the photo is
        // looked for under that key.
        grid.setValue(row, QStringLiteral("is"), QStringLiteral("Student"));
        grid.setValue(row, QStringLiteral("k"), QLatin1String(key));
        grid.setRowSelected(row, true);
    }
    // The dragged data is nothing but three names as text, and plain text is refused by the frame.
    // What makes it a drag of members is the grid registered here, whose selected rows give the
    // keys.
    DragSource::set(view);
    QMimeData rows;
    rows.setText(QStringLiteral("Bo\r\nCy\r\nDi"));
    EXPECT_TRUE(dragOver(frame(w), rows));
    EXPECT_FALSE(dragOver(w, rows)) << "rows are for the photo only";
    QImage shown;
    ASSERT_TRUE(withEditor(
        w, [&] { drop(frame(w), rows); },
        [&](dlgCrop& editor) {
            shown = editor.picture().picture().convertToFormat(QImage::Format_RGB32);
        }));
    EXPECT_EQ(shown, blue);

    // Without a photo among the rows nothing happens.
    grid.setRowSelected(2, false);
    // Row 2 is the third one added, HQ.m4. Without it HQ.m2 and HQ.m3 stay selected, and neither
    // has a photo.
    EXPECT_FALSE(withEditor(
        w, [&] { drop(frame(w), rows); }, [](dlgCrop&) {}));
    EXPECT_TRUE(w->workingPhoto().isEmpty());
}

// Calls DropPicture directly, with no drag event. A picture that fits goes straight into the
// member's record with the day, while one that does not fit has to pass through the editor.
TEST_F(StudentPhotoTest, APictureDroppedOnTheMembersRowIsTakenWhenItHasTheShape)
{
    frmStudent* w = open(annKey());
    ASSERT_NE(w, nullptr);
    // Exactly 5 to 6 would be 100 by 120. The extra row of pixels shows that a picture one pixel
    // off still counts as having the shape.
    const QString fits = picture(QStringLiteral("fits.png"), flat(100, 121, qRgb(9, 9, 9)));
    EXPECT_FALSE(withEditor(
        w, [&] { w->DropPicture(fits); }, [](dlgCrop&) {}));
    EXPECT_TRUE(w->dirty()) << "taken as the photo at once";
    EXPECT_FALSE(w->dbmember().isNull(QStringLiteral("Picture")));
    EXPECT_EQ(w->dbmember().dateValue(QStringLiteral("last photo")).date(), QDate(2026, 3, 14));

    const QString wide = picture(QStringLiteral("wide.png"), flat(200, 100, qRgb(9, 9, 9)));
    EXPECT_TRUE(withEditor(
        w, [&] { w->DropPicture(wide); }, [](dlgCrop&) {}));
    // The photo of 100 by 121 was accepted but never saved, so Cancel goes back to the window's
    // last accepted photo and not to what the database holds.
    EXPECT_EQ(w->workingPhoto().size(), QSize(100, 121)) << "cancelled: the photo taken before";
}

// Starts with no member window open. The drop on the list row must find the member by the row's
// key, open her window and hand the picture over to it.
TEST_F(StudentPhotoTest, APictureDroppedOnAMembersRowInAListReachesHerWindow)
{
    MemberBrowserStandIn list;
    list.resize(400, 300);
    auto* view = new GridView(&list);
    view->resize(400, 300);
    Grid& grid = view->grid();
    grid.topLevel().setColumnCount(1);
    const int row = grid.addRow(QStringLiteral("Ann Lee"));
    grid.setValue(row, QStringLiteral("is"), QStringLiteral("Student"));
    grid.setValue(row, QStringLiteral("k"), annKey());
    // The list owns the drag object, which is told which grid's rows it serves. The drop is then
    // given to it directly, with a position over the row of Ann Lee.
    auto* drag = new cDrag(&list);
    drag->tlist(view);
    list.show();

    const QString fits = picture(QStringLiteral("fits.png"), flat(100, 120, qRgb(9, 9, 9)));
    auto data = files({fits});
    const QPointF at = GridPoints::twips(*view, row, 0);
    EXPECT_TRUE(
        drag->processexternaldrop(data.get(), Qt::CopyAction, Qt::LeftButton, {}, at.x(), at.y()));
    // Required and not just expected, because first() on an empty list must not be reached.
    ASSERT_EQ(memberWindows().size(), 1);
    frmStudent* w = memberWindows().first();
    EXPECT_EQ(w->k(), annKey());
    EXPECT_TRUE(w->isVisible());
    // The picture fits exactly, so it was taken without the editor, and the window is left with an
    // unsaved change for the user to keep or drop.
    EXPECT_TRUE(w->dirty());
    EXPECT_EQ(w->workingPhoto().size(), QSize(100, 120));
}

// What counts as a stored photo is the one in the window's own record of the member. Accepting
// with OK is enough to enable the three items; no save runs in this test.
TEST_F(StudentPhotoTest, CutCopyAndClearNeedAStoredPhoto)
{
    frmStudent* w = open(annKey());
    ASSERT_NE(w, nullptr);
    QMap<QString, bool> items = pictureItems(w);
    EXPECT_FALSE(items[QStringLiteral("Cu&t")]);
    EXPECT_FALSE(items[QStringLiteral("&Copy")]);
    EXPECT_FALSE(items[QStringLiteral("Clea&r")]);
    EXPECT_TRUE(items[QStringLiteral("&Load")]);
    EXPECT_TRUE(items[QStringLiteral("&Edit...")]);

    // A picture dropped and not yet accepted is no photo, though the window holds it.
    const QString red = picture(QStringLiteral("red.png"), flat(100, 120, qRgb(255, 0, 0)));
    auto data = files({red});
    ASSERT_TRUE(withEditor(
        w, [&] { drop(frame(w), *data); },
        [&](dlgCrop&) {
            ASSERT_FALSE(w->workingPhoto().isEmpty());
            // The menu is read while the editor is still open: the window already shows the red
            // picture, yet there is nothing to copy until OK accepts it.
            EXPECT_FALSE(pictureItems(w)[QStringLiteral("&Copy")]);
        }));

    ASSERT_TRUE(withEditor(
        w, [&] { drop(frame(w), *data); },
        [](dlgCrop& editor) { child<QPushButton>(&editor, "OKButton")->click(); }));
    items = pictureItems(w);
    EXPECT_TRUE(items[QStringLiteral("Cu&t")]);
    EXPECT_TRUE(items[QStringLiteral("&Copy")]);
    EXPECT_TRUE(items[QStringLiteral("Clea&r")]);

    // Cut: on the clipboard, and gone from the member; the day of the last photo stays.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // The clipboard held just text before this, so an image found on it afterwards can come from
    // nothing but the cut.
    item(openMenu(w, QStringLiteral("Picture")), QStringLiteral("Cu&t"))->trigger();
    EXPECT_EQ(
        qRed(qvariant_cast<QImage>(QApplication::clipboard()->mimeData()->imageData()).pixel(0, 0)),
        255);
    EXPECT_TRUE(w->dbmember().isNull(QStringLiteral("Picture")));
    EXPECT_TRUE(w->workingPhoto().isEmpty());
    EXPECT_EQ(w->dbmember().dateValue(QStringLiteral("last photo")).date(), QDate(2026, 3, 14));
    EXPECT_FALSE(pictureItems(w)[QStringLiteral("Clea&r")]);
}

TEST_F(StudentPhotoTest, ClearLeavesTheClipboardAndTheDayAlone)
{
    storePhoto(annKey(), flat(100, 120, qRgb(0, 200, 0)));
    // A known day is written directly to the row, so that a clear which emptied or renewed it
    // would show up in the comparison after the save.
    db().execNative(QStringLiteral("UPDATE members SET [last photo]=46000 WHERE k=?"), {annKey()});
    frmStudent* w = open(annKey());
    ASSERT_NE(w, nullptr);
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    item(openMenu(w, QStringLiteral("Picture")), QStringLiteral("Clea&r"))->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_TRUE(w->dbmember().isNull(QStringLiteral("Picture")));
    EXPECT_TRUE(frame(w)->pixmap().isNull());
    EXPECT_TRUE(w->dirty());
    // The clear changes just the window's record at first. The save is what turns the column to
    // Null, and it must leave the day's column out.
    ASSERT_TRUE(w->dosave());
    EXPECT_TRUE(stored(QStringLiteral("Picture")).isNull());
    EXPECT_EQ(stored(QStringLiteral("last photo")).toDouble(), 46000.0);
}

TEST_F(StudentPhotoTest, PasteFollowsWhatTheClipboardHolds)
{
    frmStudent* w = open(annKey());
    ASSERT_NE(w, nullptr);
    // Of the three names this one alone becomes a real file, because the editor opens it at the
    // end. For the menu's enabling the names are enough.
    const QString tiff = picture(QStringLiteral("scan.TIFF"), flat(30, 36, qRgb(5, 6, 7)));
    const QString wbmp = m_dir.filePath(QStringLiteral("phone.wbmp"));
    const QString text = m_dir.filePath(QStringLiteral("notes.txt"));
    // The clipboard takes ownership of the data it is given, hence the release().
    const auto clip = [](std::unique_ptr<QMimeData> data) {
        QApplication::clipboard()->setMimeData(data.release());
    };
    struct Case
    {
        const char* what;
        // A function and not ready-made data, because there is one clipboard: each case has to
        // fill it just before its check.
        std::function<void()> put;
        bool paste;
    };
    const Case cases[] = {
        {"one .TIFF file", [&] { clip(files({tiff})); }, true},
        {"one .wbmp file", [&] { clip(files({wbmp})); }, true},
        {"two picture files",
         [&] {
             clip(files({tiff, wbmp}));
         },
         false},
        {"a text file", [&] { clip(files({text})); }, false},
        {"a bitmap", [] { QApplication::clipboard()->setImage(flat(4, 4, qRgb(1, 1, 1))); }, true},
        {"text", [] { QApplication::clipboard()->setText(QStringLiteral("x")); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.put();
        EXPECT_EQ(pictureItems(w)[QStringLiteral("&Paste")], c.paste);
    }

    // Paste with one picture file on the clipboard opens the editor on that file.
    clip(files({tiff}));
    QSize pasted;
    ASSERT_TRUE(withEditor(
        w,
        [&] { item(openMenu(w, QStringLiteral("Picture")), QStringLiteral("&Paste"))->trigger(); },
        [&](dlgCrop& editor) { pasted = editor.picture().size(); }));
    EXPECT_EQ(pasted, QSize(30, 36));
}

TEST_F(StudentPhotoTest, SaveIsOnWhileThereAreChangesAndTheNumberCanBeUnlocked)
{
    frmStudent* w = open(annKey());
    ASSERT_NE(w, nullptr);
    const QString save = QStringLiteral("&Save Student Details");
    // Nothing has been changed yet. The menu is opened anew before each reading below, as the
    // enabling happens on opening.
    EXPECT_FALSE(item(openMenu(w, QStringLiteral("&File")), save)->isEnabled());
    // Ann's name gets one letter more and becomes "Anne", which is the value looked for in the
    // database after the save.
    QTest::keyClicks(child<QLineEdit>(w, "txtgiven"), QStringLiteral("e"));
    QAction* saving = item(openMenu(w, QStringLiteral("&File")), save);
    ASSERT_TRUE(saving->isEnabled());
    saving->trigger();
    EXPECT_FALSE(w->dirty());
    EXPECT_EQ(stored(QStringLiteral("Given Names")).toString(), QStringLiteral("Anne"));
    EXPECT_FALSE(item(openMenu(w, QStringLiteral("&File")), save)->isEnabled());
    QTest::keyClicks(child<QLineEdit>(w, "txtgiven"), QStringLiteral("x"));
    EXPECT_TRUE(item(openMenu(w, QStringLiteral("&File")), save)->isEnabled());

    auto* number = child<QLineEdit>(w, "txtmember");
    ASSERT_FALSE(number->isEnabled());
    item(openMenu(w, QStringLiteral("&File")), QStringLiteral("&Change Membership Number"))
        ->trigger();
    EXPECT_TRUE(number->isEnabled());
    // Unlocking also selects the whole number, so that typing replaces it.
    EXPECT_EQ(number->selectedText(), QStringLiteral("1042"));
}

TEST_F(StudentPhotoTest, DoubleClickEditAndLoadOpenTheEditor)
{
    const QImage green = flat(100, 120, qRgb(0, 200, 0));
    storePhoto(annKey(), green);
    frmStudent* w = open(annKey());
    ASSERT_NE(w, nullptr);
    // Makes the editor's work for the two checks below: it notes the picture shown and leaves
    // closing to withEditor. The image is held by reference and must outlive the returned
    // function.
    const auto onPhoto = [](QImage& seen) {
        return [&seen](dlgCrop& editor) {
            seen = editor.picture().picture().convertToFormat(QImage::Format_RGB32);
        };
    };
    QImage seen;
    EXPECT_TRUE(withEditor(
        w, [&] { QTest::mouseDClick(frame(w), Qt::LeftButton); }, onPhoto(seen)));
    EXPECT_EQ(seen, green);
    // Emptied so that the second check cannot pass on the picture noted by the first.
    seen = QImage();
    EXPECT_TRUE(withEditor(
        w,
        [&] {
            item(openMenu(w, QStringLiteral("Picture")), QStringLiteral("&Edit..."))->trigger();
        },
        onPhoto(seen)));
    EXPECT_EQ(seen, green);

    // Load asks for the file at once; OK takes it.
    const QString red = picture(QStringLiteral("red.png"), flat(50, 60, qRgb(255, 0, 0)));
    // The answer is laid ready before the trigger, because the file is asked for while the menu
    // command is still running.
    dialogs().answerFile(red);
    EXPECT_TRUE(withEditor(
        w,
        [&] { item(openMenu(w, QStringLiteral("Picture")), QStringLiteral("&Load"))->trigger(); },
        [](dlgCrop& editor) { child<QPushButton>(&editor, "OKButton")->click(); }));
    EXPECT_EQ(w->workingPhoto().size(), QSize(50, 60));
    EXPECT_TRUE(w->dirty());
}

TEST_F(StudentPhotoTest, AfterTheMemberWasDeletedElsewhereThePhotoIsShownOnlyAndTheMenusFailNowhere)
{
    storePhoto(annKey(), flat(100, 120, qRgb(0, 200, 0)));
    frmStudent* w = open(annKey());
    ASSERT_NE(w, nullptr);
    // An edit from before the deletion makes the window dirty, so that the save is offered and
    // really runs into the missing row.
    QTest::keyClicks(child<QLineEdit>(w, "txtgiven"), QStringLiteral("e"));
    {
        // A second connection to the same database plays the other program. It lives just in this
        // block and is closed before the window tries to save.
        Db::Connection other;
        other.open(db().connectionString());
        other.execNative(QStringLiteral("DELETE FROM members WHERE k = ?"), {annKey()});
    }
    const QString save = QStringLiteral("&Save Student Details");
    dialogs().clear();
    item(openMenu(w, QStringLiteral("&File")), save)->trigger();
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_TRUE(dialogs().messages().at(0).text.contains(QLatin1String("deleted elsewhere")));
    EXPECT_FALSE(item(openMenu(w, QStringLiteral("&File")), save)->isEnabled());

    // It has no stored photo to cut or clear; one taken or dropped now is only shown.
    const QMap<QString, bool> items = pictureItems(w);
    EXPECT_FALSE(items[QStringLiteral("Cu&t")]);
    EXPECT_FALSE(items[QStringLiteral("Clea&r")]);
    // Dropped on the window, a picture of the photo's shape is taken without the editor.
    w->DropPicture(picture(QStringLiteral("shaped.png"), flat(100, 120, qRgb(200, 0, 0))));
    EXPECT_EQ(qRed(working(w).pixel(0, 0)), 200);
    EXPECT_FALSE(frame(w)->pixmap().isNull());
    // An editor cancelled has no stored photo to go back to.
    auto wide = files({picture(QStringLiteral("wide.png"), flat(400, 300, qRgb(0, 0, 200)))});
    ASSERT_TRUE(withEditor(
        w, [&] { drop(frame(w), *wide); }, [](dlgCrop&) {}));
    EXPECT_TRUE(w->workingPhoto().isEmpty());
    // Still the one message of the refused save: neither the dropped picture nor the cancelled
    // editor added another.
    EXPECT_EQ(dialogs().messages().size(), 1) << dialogs().messages().last().text.toStdString();
    EXPECT_TRUE(stored(QStringLiteral("k")).isNull()) << "nothing is written";
}
