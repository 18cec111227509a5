/*
 * Edits one picture, m_ib, which the view ib displays. A caller runs setform first, sets
 * startaction after it if a command is to run at once, and then shows the dialog. A picture that
 * is loaded, acquired or pasted goes through afterload and then refit, which decides whether OK is
 * allowed. Mouse events change m_selection, and showselection passes its rectangle on to m_ib, so
 * the two must stay in step for cropping. OK gives m_ib to the owner, and done, which both accept
 * and reject reach, does the closing work.
 */
#include "members/ui/dlgCrop.h"

#include "core/ChunkFile.h"
#include "core/Dialogs.h"
#include "core/ui/BusyPointer.h"
#include "core/ui/EventGuard.h"
#include "core/ui/NotAvailable.h"
#include "core/ui/WindowKinds.h"
#include "members/ui/PageFill.h"
#include "platform/base/Error.h"
#include "platform/imagebox/Acquisition.h"
#include "platform/imagebox/ui/ImageBoxView.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

using PageFill::named;

// The view has the photo's own shape: 265 * 1.2 = 318.
constexpr QSize kBoxPixels{265, 318};

QString loadFilter()
{
    return QStringLiteral("Image Files (*.bmp *.gif *.jpg *.jpeg *.png *.wbmp *.wbm *.tif "
                          "*.tiff)");
}

QScrollBar* levelBar(QWidget* parent, const char* name)
{
    auto* bar = named<QScrollBar>(parent, name);
    bar->setOrientation(Qt::Vertical);
    bar->setRange(-100, 100);
    bar->setValue(0);
    bar->setPageStep(10);
    // Up is more.
    bar->setInvertedAppearance(true);
    return bar;
}

// The one picture file on the clipboard, or nothing.
QString clipboardPictureFile()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasUrls())
        return QString();
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return QString();
    const QString file = urls.first().toLocalFile();
    return chunkfile::ispicturefile(file) ? file : QString();
}

} // namespace

dlgCrop::dlgCrop(QWidget* parent) : QDialog(parent)
{
    WindowKinds::mark(this, CropKind);
    setWindowTitle(QStringLiteral("Dialog Caption"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    ib = new ImageBoxView(m_ib, this);
    ib->setObjectName(QStringLiteral("ib"));
    ib->setFixedSize(kBoxPixels);
    const auto button = [&](const char* name, const QString& text) {
        auto* b = named<QPushButton>(this, name);
        b->setText(text);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // press whichever has the focus; with this off, Enter goes to OK, the one default button.
        b->setAutoDefault(false);
        return b;
    };
    cmdload = button("cmdload", QStringLiteral("Load..."));
    cmdaquire = button("cmdaquire", QStringLiteral("Aquire..."));
    cmdaquire->setIcon(QIcon::fromTheme(QStringLiteral("camera-photo")));
    cmdrotL = button("cmdrotL", QString());
    cmdrotR = button("cmdrotR", QString());
    for (auto [b, icon, fallback] : {std::tuple{cmdrotL, "object-rotate-left", "\u21b6"},
                                     std::tuple{cmdrotR, "object-rotate-right", "\u21b7"}}) {
        b->setIcon(QIcon::fromTheme(QLatin1String(icon)));
        // Where the icon theme lacks the name the icon is null, and an arrow character takes its
        // place so that the button is not blank.
        if (b->icon().isNull())
            b->setText(QString::fromUtf8(fallback));
        b->setFixedSize(32, 32);
    }
    cmdcrop = button("cmdcrop", QStringLiteral("Crop"));
    OKButton = button("OKButton", QStringLiteral("OK"));
    OKButton->setDefault(true);
    CancelButton = button("CancelButton", QStringLiteral("Cancel"));
    vscbright = levelBar(this, "vscbright");
    vsccontrast = levelBar(this, "vsccontrast");
    StatusBar1 = named<QLabel>(this, "StatusBar1");
    StatusBar1->setText(QStringLiteral("Photos appear best if photo height = 1.2 * photo width."));
    StatusBar1->setFrameShape(QFrame::StyledPanel);

    auto* rotations = new QHBoxLayout;
    rotations->addWidget(cmdrotL);
    rotations->addWidget(cmdrotR);
    rotations->addStretch(1);
    auto* commands = new QVBoxLayout;
    commands->addWidget(cmdload);
    commands->addWidget(cmdaquire);
    commands->addLayout(rotations);
    commands->addWidget(cmdcrop);
    commands->addStretch(1);
    commands->addWidget(OKButton);
    commands->addWidget(CancelButton);
    auto* bars = new QHBoxLayout;
    bars->addWidget(vscbright);
    bars->addWidget(vsccontrast);
    auto* top = new QHBoxLayout;
    top->addWidget(ib, 0, Qt::AlignTop);
    top->addLayout(commands);
    top->addLayout(bars);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(StatusBar1);
    const QList<QWidget*> order{cmdload,  cmdaquire,    cmdrotL,   cmdrotR,     cmdcrop,
                                OKButton, CancelButton, vscbright, vsccontrast, ib};
    // setTabOrder links one pair at a time, so the pairs must be set from first to last: load to
    // acquire, acquire to rotate left, and so on to the view.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(cmdload, &QPushButton::clicked, this,
            EventGuard::guarded(this, &dlgCrop::cmdload_Click));
    connect(cmdaquire, &QPushButton::clicked, this,
            EventGuard::guarded(this, &dlgCrop::cmdaquire_Click));
    connect(cmdcrop, &QPushButton::clicked, this,
            EventGuard::guarded(this, &dlgCrop::cmdcrop_Click));
    connect(cmdrotL, &QPushButton::clicked, this,
            EventGuard::guarded(this, &dlgCrop::cmdrotL_Click));
    connect(cmdrotR, &QPushButton::clicked, this,
            EventGuard::guarded(this, &dlgCrop::cmdrotR_Click));
    connect(OKButton, &QPushButton::clicked, this,
            EventGuard::guarded(this, &dlgCrop::OKButton_Click));
    connect(CancelButton, &QPushButton::clicked, this,
            EventGuard::guarded(this, &dlgCrop::CancelButton_Click));
    connect(vscbright, &QScrollBar::valueChanged, this,
            [this](int v) { EventGuard::run([&] { vscbright_Change(v); }); });
    connect(vsccontrast, &QScrollBar::valueChanged, this,
            [this](int v) { EventGuard::run([&] { vsccontrast_Change(v); }); });
    connect(ib, &ImageBoxView::mouseDown, this,
            [this](Qt::MouseButtons b, Qt::KeyboardModifiers s, int x, int y) {
                EventGuard::run([&] { ib_MouseDown(b, s, x, y); });
            });
    connect(ib, &ImageBoxView::mouseMove, this,
            [this](Qt::MouseButtons b, Qt::KeyboardModifiers s, int x, int y) {
                EventGuard::run([&] { ib_MouseMove(b, s, x, y); });
            });
    connect(ib, &ImageBoxView::mouseUp, this,
            [this](Qt::MouseButtons b, Qt::KeyboardModifiers s, int x, int y) {
                EventGuard::run([&] { ib_MouseUp(b, s, x, y); });
            });
    // Without tracking, Qt reports moves over the dialog only while a button is held, and
    // mouseMoveEvent could not reset the pointer.
    setMouseTracking(true);
    Routines::allowCommand(*OKButton, PhotoCrop::refit({}).whyNot);
}

// Both the clipboard and the owner's photo end in afterload and refit. startaction is reset here,
// so a caller must set it after this call, not before. The owner may be null: nothing is then
// fetched from it, and OK and done skip their calls to it. Otherwise it must outlive the dialog's
// use, because only the pointer is kept.
void dlgCrop::setform(PhotoOwner* owner, bool fromClipboard)
{
    BusyPointer busy;
    startaction = StartNothing;
    m_owner = owner;
    m_selection.clear();
    if (fromClipboard) {
        // A bitmap is pasted; one picture file is loaded, as the Paste command promised.
        if (!m_ib.pasteFromClipboard()) {
            if (const QString file = clipboardPictureFile(); !file.isEmpty()) {
                try {
                    m_ib.loadFile(file);
                } catch (const talvora::Error& error) {
                    qCWarning(lcMembers).noquote() << "Pasting a picture file:" << error.message();
                }
            }
        }
    } else if (owner) {
        m_ib.setPicture(owner->workingPhoto());
    }
    // afterload clears the selection and refit may propose a new one, so the other order would
    // wipe out the proposal.
    afterload();
    refit();
}

void dlgCrop::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (parentWidget()) {
        const QRect owner = parentWidget()->window()->frameGeometry();
        // Centres the dialog on the window behind it: with that window's centre at (500, 400) and
        // a 400 x 360 dialog, whose own centre is (199, 179), the top left corner goes to (301,
        // 221).
        move(owner.center() - rect().center());
    }
    // Once the editor is up, so that a file dialog or a scanner opens over it.
    QTimer::singleShot(0, this, [this] { EventGuard::run([&] { Form_Activate(); }); });
}

void dlgCrop::Form_Activate()
{
    const int action = startaction;
    // Cleared before the command runs, so that showing the dialog again does not repeat it.
    startaction = StartNothing;
    if (action == StartAcquire)
        cmdaquire_Click();
    else if (action == StartLoad)
        cmdload_Click();
}

void dlgCrop::afterload()
{
    removeselection();
    // The bars are moved with their signals blocked; otherwise each setValue that changes a value
    // would run its handler and adjust the new picture.
    const QSignalBlocker brightQuiet(vscbright);
    const QSignalBlocker contrastQuiet(vsccontrast);
    vscbright->setValue(0);
    vsccontrast->setValue(0);
}

// Judges the picture by its size alone. A proposal becomes the selection straight away; without
// one the current selection is left as it is. whyNot carries the reason OK is refused.
void dlgCrop::refit()
{
    const PhotoCrop::Refit fit = PhotoCrop::refit(m_ib.size());
    if (fit.proposal)
        showselection(*fit.proposal);
    Routines::allowCommand(*OKButton, fit.whyNot);
    ib->refresh();
}

// Keeps m_selection and the rectangle drawn on m_ib the same; the crop command checks the first,
// while crop() is given no rectangle of its own.
void dlgCrop::showselection(const PhotoCrop::Rect& rect)
{
    m_selection.set(rect);
    m_ib.showRectangle(rect.x1, rect.y1, rect.x2, rect.y2);
    ib->refresh();
}

void dlgCrop::removeselection()
{
    m_selection.clear();
    m_ib.showRectangle(0, 0, 0, 0);
    ib->refresh();
}

// --- Commands ----------------------------------------------------------------------------------

void dlgCrop::cmdload_Click()
{
    // The file dialog leaves the program's working folder as it was.
    const QString file =
        Dialogs::provider().openFile({QStringLiteral("Open"), QString(), loadFilter(), QString()});
    if (file.isEmpty())
        return;
    try {
        BusyPointer busy;
        m_ib.loadFile(file);
    } catch (const talvora::Error& error) {
        qCWarning(lcMembers).noquote() << "Loading a photo:" << error.message();
        return;
    }
    afterload();
    refit();
}

// Asks which device to use only when there are several; a single one is taken at once. BusyPointer
// lives in small blocks of its own, so that it is gone before a dialog asks or informs.
void dlgCrop::cmdaquire_Click()
{
    ImageAcquirer& acquirer = Acquisition::current();
    QList<AcquireDevice> devices;
    {
        BusyPointer busy;
        devices = acquirer.devices();
    }
    if (devices.isEmpty()) {
        qCInfo(lcMembers) << "Acquiring a photo: no scanner or camera was found";
        return;
    }
    QString device = devices.first().name;
    if (devices.size() > 1) {
        QString prompt = QStringLiteral("Scanner or camera to use:");
        for (const AcquireDevice& d : devices)
            prompt += QStringLiteral("\n%1  %2").arg(d.name, d.description);
        const std::optional<QString> chosen =
            Dialogs::provider().input(QStringLiteral("Aquire"), prompt, device);
        if (!chosen)
            return;
        device = chosen->trimmed();
    }
    QImage picture;
    {
        BusyPointer busy;
        picture = acquirer.acquire(device);
    }
    if (picture.isNull()) {
        if (const QString why = acquirer.unanswered(); !why.isEmpty())
            Dialogs::inform(QStringLiteral("Aquire"), why, Dialogs::Icon::Warning);
        return;
    }
    m_ib.setPicture(picture);
    afterload();
    refit();
}

void dlgCrop::cmdcrop_Click()
{
    if (m_selection.rect().empty()) {
        Dialogs::inform(QStringLiteral("Talvora"), QStringLiteral("select first!"),
                        Dialogs::Icon::None);
        return;
    }
    {
        BusyPointer busy; // the whole of a large file may be read first
        m_ib.crop();
    }
    // The cropped picture has a new size, so OK is judged again. Removing the selection afterwards
    // also drops a frame that refit may just have proposed.
    refit();
    removeselection();
}

void dlgCrop::cmdrotL_Click()
{
    BusyPointer busy;
    m_ib.rotate(90);
    // A quarter turn swaps width and height, so the shape has to be judged again: 100 x 120 fits
    // the photo, 120 x 100 does not.
    refit();
}

void dlgCrop::cmdrotR_Click()
{
    BusyPointer busy;
    m_ib.rotate(-90);
    refit();
}

void dlgCrop::vscbright_Change(int value)
{
    m_ib.setBrightness(value);
    ib->refresh();
}

void dlgCrop::vsccontrast_Change(int value)
{
    m_ib.setContrast(value);
    ib->refresh();
}

void dlgCrop::OKButton_Click()
{
    if (m_owner) {
        BusyPointer busy;
        // The owner receives a reference to m_ib, which done empties during accept, so it must
        // take what it needs within this call. If the call throws, m_ok stays false and a later
        // close still has the owner reset its picture.
        m_owner->setpicture(m_ib);
    }
    m_ok = true;
    accept();
}

void dlgCrop::CancelButton_Click()
{
    m_ib.clear();
    reject();
}

// accept, reject and the title bar's close button all end here. m_unloaded lets the clean-up run
// only once, however often done is called, and resetpicture is for the case that OK did not go
// through.
void dlgCrop::done(int result)
{
    if (!m_unloaded) {
        m_unloaded = true;
        if (!m_ok && m_owner)
            EventGuard::run([&] { m_owner->resetpicture(); });
        m_ib.clear();
    }
    QDialog::done(result);
}

// --- The mouse ---------------------------------------------------------------------------------

void dlgCrop::ib_MouseDown(Qt::MouseButtons button, Qt::KeyboardModifiers, int x, int y)
{
    if (button != Qt::LeftButton)
        return;
    if (m_selection.press(x, y))
        showselection(m_selection.rect());
}

void dlgCrop::ib_MouseMove(Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y)
{
    // While a drag is under way the pointer keeps the shape it had at the press; hit testing is
    // for an idle selection only.
    if (m_selection.mode() != PhotoCrop::Selection::Idle) {
        if (m_selection.move(x, y, m_ib.size()))
            showselection(m_selection.rect());
        return;
    }
    switch (PhotoCrop::hittest(m_selection.rect(), x, y)) {
    case PhotoCrop::HitTopRight:
    case PhotoCrop::HitBottomLeft:
        ib->setCursor(Qt::SizeBDiagCursor);
        break;
    case PhotoCrop::HitBottomRight:
    case PhotoCrop::HitTopLeft:
        ib->setCursor(Qt::SizeFDiagCursor);
        break;
    case PhotoCrop::HitMove:
        ib->setCursor(Qt::SizeAllCursor);
        break;
    case PhotoCrop::HitNone:
        ib->unsetCursor();
        break;
    }
}

void dlgCrop::ib_MouseUp(Qt::MouseButtons button, Qt::KeyboardModifiers, int, int)
{
    if (button == Qt::LeftButton && m_selection.mode() != PhotoCrop::Selection::Idle)
        m_selection.release();
}

void dlgCrop::mouseMoveEvent(QMouseEvent* event)
{
    // Reached when the pointer is over the dialog itself, outside the view, where a resize pointer
    // no longer applies.
    ib->unsetCursor();
    QDialog::mouseMoveEvent(event);
}
