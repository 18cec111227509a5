// The photo editor on its own: OK follows the photo shape, the mouse draws the frame in the
// picture's pixels through the zoomed view, Crop, the start actions Load and Aquire (SANE's
// test device), the levels, and which close hands the picture over.
#include "members/ui/dlgCrop.h"

#include "platform/imagebox/SaneAcquirer.h"
#include "tests/support/SaneTestDevice.h"
#include "tests/support/TalvoraTest.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The window whose photo the editor works on, recording what the editor hands back.
class Owner : public PhotoOwner
{
public:
    explicit Owner(const QImage& photo) { box.setPicture(photo); }
    const ImageBox& workingPhoto() const override { return box; }
    // Keeps the image itself, not a reference to the editor's box, so it can still be checked once
    // the editor has closed and emptied its working copy.
    void setpicture(const ImageBox& edited) override { taken << edited.picture(); }
    void resetpicture() override { ++resets; }

    ImageBox box;
    QList<QImage> taken;
    int resets = 0;
};

// One flat colour gives the level tests a known start: each channel is 100 everywhere, so reading
// pixel (0, 0) is enough to see a change.
QImage plainImage(int width, int height, QRgb colour = qRgb(100, 100, 100))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

template <class Widget> Widget* child(QWidget* parent, const char* name)
{
    // Finds a widget by its object name and type and gives null when nothing matches. The tests
    // use the result at once, so the names here must stay equal to those in the form.
    return parent->findChild<Widget*>(QLatin1String(name));
}

// A mouse event on the picture's view, at a point of the view.
void mouse(QWidget* view, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    // Qt reports no button for a move, and a dragged button shows up just in the held set. A
    // release is the reverse: it names the left button while the held set is already empty.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), view->mapToGlobal(QPointF(at)), button, held,
                      Qt::NoModifier);
    // sendEvent delivers before it returns, so the selection can be checked on the next line, and
    // the event may live on the stack.
    QApplication::sendEvent(view, &event);
}

} // namespace

class dlgCropTest : public TalvoraTest
{
protected:
    std::unique_ptr<dlgCrop> editor(Owner& owner)
    {
        auto dialog = std::make_unique<dlgCrop>();
        // The editor is given a plain pointer to the owner, so each test declares the owner first;
        // locals are destroyed in reverse order and the owner then outlives the dialog.
        dialog->setform(&owner, false);
        return dialog;
    }
    static bool okEnabled(dlgCrop& dialog)
    {
        return child<QPushButton>(&dialog, "OKButton")->isEnabled();
    }
    static void click(dlgCrop& dialog, const char* name)
    {
        child<QPushButton>(&dialog, name)->click();
    }
    // Shows the editor so that its start action runs.
    static void start(dlgCrop& dialog, int action)
    {
        // The action has to be set before the editor is shown. Processing events afterwards lets
        // queued work finish before the caller checks the result.
        dialog.startaction = action;
        dialog.show();
        QCoreApplication::processEvents();
    }
};

TEST_F(dlgCropTest, OkIsPossibleOnlyWhileThePictureHasThePhotoShape)
{
    // The photo shape is 5 wide to 6 high, with some slack. At 301 wide the exact height would be
    // 361.2: 363 still passes, 364 does not. A single pixel is refused.
    const std::pair<QSize, bool> cases[] = {
        {{300, 360}, true}, {{301, 363}, true}, {{301, 364}, false}, {{1, 1}, false}};
    for (const auto& [size, ok] : cases) {
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        Owner owner(plainImage(size.width(), size.height()));
        EXPECT_EQ(okEnabled(*editor(owner)), ok);
    }
    Owner owner(plainImage(300, 360));
    auto dialog = editor(owner);
    // A quarter turn makes 300 x 360 into 360 x 300, which is wider than high, so OK goes off.
    // Turning back restores the shape, and OK must be worked out again after each turn.
    click(*dialog, "cmdrotL");
    EXPECT_EQ(dialog->picture().size(), QSize(360, 300));
    EXPECT_FALSE(okEnabled(*dialog));
    click(*dialog, "cmdrotR");
    EXPECT_TRUE(okEnabled(*dialog));
}

TEST_F(dlgCropTest, TheMouseDrawsTheFrameInPicturePixelsAndCropCutsToIt)
{
    // Twice the view's size: the view shows it at half, the picture keeps its pixels.
    QImage photo = plainImage(530, 636);
    // The red pixel marks where the frame will start. If it lands at (0, 0) after Crop, the cut
    // was made at the right place in full-size pixels.
    photo.setPixel(10, 10, qRgb(255, 0, 0));
    Owner owner(photo);
    auto dialog = editor(owner);
    QWidget* view = child<QWidget>(dialog.get(), "ib");
    mouse(view, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    // View points count double in the picture: the press at (5, 5) is (10, 10) and this point is
    // (110, 200). The frame ends at 130, not 200, because its height follows its width in the
    // photo shape: 100 wide gives 120 high.
    mouse(view, QEvent::MouseMove, {55, 100}, Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, {55, 100}, Qt::NoButton);
    EXPECT_EQ(dialog->selection(), (PhotoCrop::Rect{10, 10, 110, 130}));
    // The two rectangles are written differently: the selection holds left, top, right and bottom,
    // while QRect takes left, top, width and height. Both describe the same 100 x 120 area.
    EXPECT_EQ(dialog->picture().shownRectangle(), QRect(10, 10, 100, 120));
    // Moves after the release draw nothing.
    mouse(view, QEvent::MouseMove, {120, 150}, Qt::NoButton);
    EXPECT_EQ(dialog->selection(), (PhotoCrop::Rect{10, 10, 110, 130}));

    click(*dialog, "cmdcrop");
    EXPECT_EQ(dialog->picture().size(), QSize(100, 120));
    EXPECT_EQ(dialog->picture().picture().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_TRUE(okEnabled(*dialog));
    EXPECT_TRUE(dialog->selection().none());
    EXPECT_TRUE(dialogs().asked().isEmpty());
}

TEST_F(dlgCropTest, CropWithoutASelectionOrWithAPointSaysSelectFirst)
{
    Owner owner(plainImage(530, 636));
    auto dialog = editor(owner);
    // 530 x 636 already has the photo shape. Had a frame been proposed, the first click would crop
    // instead of asking for a selection.
    ASSERT_TRUE(dialog->selection().none()) << "no frame proposed for this picture";
    click(*dialog, "cmdcrop");
    // A press and release in one place leaves a point, which is no selection either.
    QWidget* view = child<QWidget>(dialog.get(), "ib");
    mouse(view, QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, {20, 20}, Qt::NoButton);
    click(*dialog, "cmdcrop");
    ASSERT_EQ(dialogs().messages().size(), 2);
    for (const Dialogs::Message& asked : dialogs().messages())
        EXPECT_EQ(asked.text, QStringLiteral("select first!"));
    EXPECT_EQ(dialog->picture().size(), QSize(530, 636));
}

TEST_F(dlgCropTest, LoadOpensTheFileDialogAtOnceAndAFailedLoadKeepsThePicture)
{
    QTemporaryDir dir;
    const QString tiff = dir.filePath(QStringLiteral("scan.tif"));
    ASSERT_TRUE(plainImage(40, 48).save(tiff, "TIFF"));
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    // Opening for writing creates an empty file, so the path exists but holds no picture and
    // loading it must fail.
    QFile(broken).open(QIODevice::WriteOnly);
    const QString folder = QDir::currentPath();

    Owner owner(plainImage(300, 360));
    auto dialog = editor(owner);
    // The answer must be waiting before the editor is shown, because the start action opens the
    // file dialog without any click.
    dialogs().answerFile(tiff);
    start(*dialog, dlgCrop::StartLoad);
    ASSERT_EQ(dialogs().asked().size(), 1);
    const QString filter = dialogs().asked().first().message.text;
    EXPECT_TRUE(filter.contains(QStringLiteral("*.wbmp"))) << filter.toStdString();
    EXPECT_TRUE(filter.contains(QStringLiteral("*.tiff")));
    EXPECT_FALSE(filter.contains(QStringLiteral("*.pcx")));
    EXPECT_FALSE(filter.contains(QStringLiteral("*.psd")));
    EXPECT_EQ(dialog->picture().size(), QSize(40, 48));
    EXPECT_TRUE(okEnabled(*dialog));

    // An empty answer means no file was chosen, and the broken file fails while being read. Either
    // way the 40 x 48 picture from the first load has to remain.
    for (const QString& answer : {QString(), broken}) {
        dialogs().answerFile(answer);
        click(*dialog, "cmdload");
        EXPECT_EQ(dialog->picture().size(), QSize(40, 48));
    }
    EXPECT_EQ(QDir::currentPath(), folder);
    // The start action ran once.
    QCoreApplication::processEvents();
    // One dialog from the start action and one for each of the two clicks make three. A fourth
    // would mean that showing the editor had left the start action armed.
    EXPECT_EQ(dialogs().asked().size(), 3);
}

TEST_F(dlgCropTest, AquireTakesAPictureFromTheChosenDevice)
{
    SaneTestDevice sane;
    Owner owner(plainImage(300, 360));
    auto dialog = editor(owner);
    dialogs().answerInput(QStringLiteral("test:1"));
    start(*dialog, dlgCrop::StartAcquire);
    ASSERT_EQ(dialogs().asked().size(), 1) << "two devices: the user picks one";
    EXPECT_TRUE(dialogs().asked().first().message.text.contains(QStringLiteral("test:0")));
    EXPECT_EQ(dialog->picture().size(), QSize(78, 94));

    // Not picking, or a device that is not there: nothing acquired.
    dialogs().answerInput(std::nullopt);
    click(*dialog, "cmdaquire");
    // test:7 is not among the devices. The size stays that of the first scan, so neither attempt
    // may clear or replace the picture.
    dialogs().answerInput(QStringLiteral("test:7"));
    click(*dialog, "cmdaquire");
    EXPECT_EQ(dialog->picture().size(), QSize(78, 94));
}

TEST_F(dlgCropTest, AScannerThatStopsAnsweringEndsInAMessage)
{
    using namespace std::chrono_literals;
    // The first data comes 200 ms after the scan starts; the editor waits 100 ms for it.
    SaneTestDevice slow("read-delay true\nread-delay-duration 200000\n");
    auto& sane = static_cast<SaneAcquirer&>(Acquisition::current());
    // The limit belongs to the shared acquirer, not to this editor, so it would carry over into
    // later tests. It is put back right after the scan and before the first ASSERT, which could
    // leave the test early.
    const std::chrono::milliseconds limit = sane.stallLimit();
    sane.setStallLimit(100ms);
    Owner owner(plainImage(300, 360));
    auto dialog = editor(owner);
    dialogs().answerInput(QStringLiteral("test:1"));
    start(*dialog, dlgCrop::StartAcquire);
    sane.setStallLimit(limit);
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().first().text,
              QStringLiteral("The scanner or camera test:1 stopped answering. Check that it is "
                             "switched on and connected, then try again."));
    EXPECT_EQ(dialog->picture().size(), QSize(300, 360)) << "the picture stays";

    // Asked again, the editor waits for the slow session to end and takes the picture.
    dialogs().answerInput(QStringLiteral("test:1"));
    // With the usual limit back in place, the 200 ms delay no longer counts as a stall. The
    // message count stays at one, so the second attempt succeeds without complaint.
    click(*dialog, "cmdaquire");
    EXPECT_EQ(dialog->picture().size(), QSize(78, 94));
    EXPECT_EQ(dialogs().messages().size(), 1);
}

TEST_F(dlgCropTest, TheBarsSetTheLevelsOfThePicture)
{
    Owner owner(plainImage(300, 360));
    auto dialog = editor(owner);
    auto* bright = child<QScrollBar>(dialog.get(), "vscbright");
    bright->setValue(40);
    EXPECT_GT(qRed(dialog->picture().picture().pixel(0, 0)), 100);
    // Going back to 0 gives exactly 100 again, so brightness steps must not pile up in the pixels.
    bright->setValue(0);
    EXPECT_EQ(qRed(dialog->picture().picture().pixel(0, 0)), 100);
    // 100 lies below middle grey, so more contrast makes it darker, where more brightness made it
    // lighter.
    child<QScrollBar>(dialog.get(), "vsccontrast")->setValue(50);
    EXPECT_LT(qRed(dialog->picture().picture().pixel(0, 0)), 100);
    click(*dialog, "OKButton");
    ASSERT_EQ(owner.taken.size(), 1);
    EXPECT_LT(qRed(owner.taken.first().pixel(0, 0)), 100) << "OK hands over the picture as shown";
}

TEST_F(dlgCropTest, OnlyOkHandsThePictureOverEveryOtherCloseRestoresThePhoto)
{
    const std::pair<const char*, std::function<void(dlgCrop&)>> closes[] = {
        {"OK", [](dlgCrop& d) { click(d, "OKButton"); }},
        {"Cancel", [](dlgCrop& d) { click(d, "CancelButton"); }},
        {"Escape", [](dlgCrop& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"closed", [](dlgCrop& d) { d.close(); }},
    };
    for (const auto& [how, close] : closes) {
        SCOPED_TRACE(how);
        Owner owner(plainImage(300, 360));
        auto dialog = editor(owner);
        // The editor has to be visible first, otherwise the later check that it is hidden would
        // pass without the close doing anything.
        dialog->show();
        close(*dialog);
        const bool ok = std::string(how) == "OK";
        // Each way of closing reports to the owner exactly once: OK gives one picture and no
        // reset, the other three give one reset and no picture. A close that ran both paths would
        // fail here.
        EXPECT_EQ(owner.taken.size(), ok ? 1 : 0);
        EXPECT_EQ(owner.resets, ok ? 0 : 1);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_TRUE(dialog->picture().isEmpty()) << "the working copy goes with the editor";
    }
}
