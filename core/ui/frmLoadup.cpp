#include "core/ui/frmLoadup.h"

#include "core/DBCalls.h"
#include "core/Log.h"
#include "core/RoutinesHash.h"
#include "core/SingleInstance.h"
#include "core/cmd5.h"
#include "core/ui/CTranslucentForm.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/EventGuard.h"
#include "core/ui/HyperLink.h"
#include "core/ui/Startup.h"
#include "core/ui/WindowKinds.h"
#include "platform/base/Error.h"
#include "platform/base/Twips.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {
void place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(Twips::toPixels(left), Twips::toPixels(top), Twips::toPixels(width),
                   Twips::toPixels(height));
}
} // namespace

frmLoadup::frmLoadup(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_link(new HyperLink(this)), m_frame(new QFrame(this)), m_lblProductName(new QLabel(this)),
      m_lblVersion(new QLabel(this)), m_lblPlatform(new QLabel(this)), m_imgLogo(new QLabel(this)),
      m_lbluser(new QLabel(QStringLiteral("Username:"), this)), m_txtuser(new QLineEdit(this)),
      m_lblpass(new QLabel(QStringLiteral("Password:"), this)), m_txtpass(new QLineEdit(this)),
      m_cmdlogin(new QPushButton(QStringLiteral("Login"), this)),
      m_cmdCancel(new QPushButton(QStringLiteral("Cancel"), this)), m_pb(new QProgressBar(this)),
      m_lblKVURL(new QLabel(this))
{
    WindowKinds::mark(this, LoadupKind);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    m_lblProductName->setObjectName(QStringLiteral("lblProductName"));
    m_lblVersion->setObjectName(QStringLiteral("lblVersion"));
    m_lblPlatform->setObjectName(QStringLiteral("lblPlatform"));
    m_imgLogo->setObjectName(QStringLiteral("imgLogo"));
    m_lbluser->setObjectName(QStringLiteral("lbluser"));
    m_txtuser->setObjectName(QStringLiteral("txtuser"));
    m_lblpass->setObjectName(QStringLiteral("lblpass"));
    m_txtpass->setObjectName(QStringLiteral("txtpass"));
    m_cmdlogin->setObjectName(QStringLiteral("cmdlogin"));
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_pb->setObjectName(QStringLiteral("pb"));
    m_lblKVURL->setObjectName(QStringLiteral("lblKVURL"));
    m_tfade.setObjectName(QStringLiteral("tfade"));
    m_tlink.setObjectName(QStringLiteral("tlink"));

    resize(Twips::toPixels(4500), Twips::toPixels(3700));
    m_frame->setFrameShape(QFrame::Box);
    place(m_frame, 60, 60, 4380, 3580);
    m_frame->lower();
    place(m_imgLogo, 120, 120, 720, 720);
    m_imgLogo->setPixmap(QApplication::windowIcon().pixmap(48, 48));
    place(m_lblProductName, 960, 120, 3360, 1170);
    m_lblProductName->setWordWrap(true);
    QFont big = m_lblProductName->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    m_lblProductName->setFont(big);
    place(m_lblVersion, 960, 1320, 3360, 300);
    place(m_lblPlatform, 960, 1620, 3360, 300);
    // The platform the program runs on.
    m_lblPlatform->setText(QStringLiteral("Linux"));
    place(m_lbluser, 120, 2430, 1100, 330);
    place(m_txtuser, 1260, 2430, 1900, 330);
    place(m_lblpass, 120, 2820, 1100, 330);
    place(m_txtpass, 1260, 2820, 1900, 330);
    m_txtpass->setEchoMode(QLineEdit::Password);
    place(m_cmdlogin, 3240, 2430, 1100, 330);
    place(m_cmdCancel, 3240, 2820, 1100, 330);
    place(m_pb, 120, 3300, 4260, 240);
    place(m_lblKVURL, 120, 3000, 4260, 300);
    m_lblKVURL->setText(QStringLiteral("Talvora"));
    // A click on the link follows it; it does not close the About box.
    m_lblKVURL->setAttribute(Qt::WA_NoMousePropagation);

    for (QWidget* w : {static_cast<QWidget*>(m_lbluser), static_cast<QWidget*>(m_txtuser),
                       static_cast<QWidget*>(m_lblpass), static_cast<QWidget*>(m_txtpass),
                       static_cast<QWidget*>(m_cmdlogin), static_cast<QWidget*>(m_cmdCancel),
                       static_cast<QWidget*>(m_lblKVURL)})
        w->setVisible(false);
    m_cmdlogin->setDefault(true);

    // Loading: version, the school's name, the transparency and the link.
    m_lblVersion->setText(QStringLiteral("Version ") + QCoreApplication::applicationVersion());
    try {
        m_lblProductName->setText(DBCalls::getsysvar(QStringLiteral("Organisation"), QString()));
    } catch (const talvora::Error& e) {
        // No database yet (the About box of a broken start) leaves the name blank.
        qCInfo(lcErrors).noquote() << "the school's name is not shown:" << e.message();
    }
    m_translucent = std::make_unique<CTranslucentForm>();
    m_translucent->setHWnd(this);
    m_fadeStep = 25;
    if (m_translucent->Supported()) {
        m_opacity = 5;
        m_translucent->setMode(CTranslucentForm::ModeAlpha);
        m_translucent->setAlpha(5);
    } else {
        m_opacity = 255;
    }
    m_link->init(m_lblKVURL, &m_tlink, QString());

    m_tfade.setInterval(kFadeTickMs);
    m_tlink.setInterval(100);
    connect(&m_tfade, &QTimer::timeout, this, EventGuard::guarded(this, &frmLoadup::tfade_Timer));
    connect(m_cmdlogin, &QPushButton::clicked, this, &frmLoadup::cmdlogin_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmLoadup::cmdCancel_Click);
    for (QWidget* w : {static_cast<QWidget*>(m_frame), static_cast<QWidget*>(m_imgLogo),
                       static_cast<QWidget*>(m_lblProductName), static_cast<QWidget*>(m_lblVersion),
                       static_cast<QWidget*>(m_lblPlatform)})
        w->installEventFilter(this);
}

frmLoadup::~frmLoadup() = default;

bool frmLoadup::isLoginMode() const
{
    return !m_txtuser->isHidden();
}

void frmLoadup::needlogin()
{
    for (QWidget* w : {static_cast<QWidget*>(m_lbluser), static_cast<QWidget*>(m_txtuser),
                       static_cast<QWidget*>(m_lblpass), static_cast<QWidget*>(m_txtpass),
                       static_cast<QWidget*>(m_cmdlogin), static_cast<QWidget*>(m_cmdCancel)})
        w->setVisible(true);
    setWindowTitle(QStringLiteral("Login"));
    // The version and platform move up beside the picture, the school's name below it.
    place(m_lblProductName, 120, 1200, 4170, 1170);
    place(m_lblVersion, 960, 120, 3360, 330);
    place(m_lblPlatform, 960, 480, 3360, 330);
}

void frmLoadup::showAbout()
{
    m_about = true;
    m_pb->setVisible(false);
    m_lblKVURL->setVisible(true);
    exec();
}

void frmLoadup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The fade runs by its own timer and counter: nothing waits for the window system to
    // activate the window or to honour its opacity.
    startFade();
}

void frmLoadup::startFade()
{
    if (startsSetupAtOnce()) {
        // The start-up splash is shown whole and fades nothing in: the road starts the set-up
        // as soon as it is back in the event loop (beginSetup).
        m_opacity = 255;
        if (m_translucent)
            m_translucent->setAlpha(255);
        return;
    }
    if (m_opacity == 5 && m_fadeStep >= 1 && !m_tfade.isActive())
        m_tfade.start();
    else if (m_opacity >= 251 && m_fadeStep > 0 && !m_translucent && !isLoginMode() && !m_about &&
             !m_setupStarted) {
        // No fading at all: the set-up starts at once.
        EventGuard::run([this] { tfade_Timer(); });
    }
}

bool frmLoadup::startsSetupAtOnce() const
{
    return m_fadeStep > 0 && !m_pb->isHidden() && m_txtuser->isHidden() && !m_about &&
           !m_setupStarted;
}

void frmLoadup::tfade_Timer()
{
    // The start-up splash does not keep the school waiting for its fade: it shows at once and
    // the set-up runs while it is shown. The login window and the About box still fade in.
    if (startsSetupAtOnce())
        m_opacity = 255 - m_fadeStep;
    m_opacity += m_fadeStep;
    if (m_opacity > 0 && m_translucent)
        m_translucent->setAlpha(qMin(m_opacity, 255));
    if (m_opacity < 251) {
        if (m_opacity >= 5)
            return;
        m_tfade.stop();
        finishUnload();
        return;
    }
    m_tfade.stop();
    if (!m_pb->isHidden() && m_txtuser->isHidden() && !m_about && !m_setupStarted)
        runSetupWithoutLogin();
}

void frmLoadup::beginSetup()
{
    // A splash closed before it began (the program ends as on Cancel) starts nothing.
    if (m_closingForGood || !startsSetupAtOnce())
        return;
    m_tfade.stop();
    m_opacity = 255;
    if (m_translucent)
        m_translucent->setAlpha(255);
    runSetupWithoutLogin();
}

void frmLoadup::runSetupWithoutLogin()
{
    m_setupStarted = true;
    if (!Routines::runSetup([] { Routines::startnologin(); }))
        endProgram();
}

void frmLoadup::cmdlogin_Click()
{
    // One set-up per run: a second Enter or click, queued while the set-up runs or arriving
    // while the window fades out, would restore every window again.
    if (m_setupStarted)
        return;
    bool setupFailed = false;
    EventGuard::run([this, &setupFailed] {
        auto rs = DBCalls::gConn().openRecordset(
            QStringLiteral("select * from members where canlogin=Yes and username=? and "
                           "password = ?"),
            {m_txtuser->text(), Routines::gHash().SHA256(m_txtpass->text())});
        if (rs->eof()) {
            m_txtpass->clear();
            m_txtpass->setFocus();
            // A short rest after each failure makes guessing passwords slow.
            m_cmdlogin->setEnabled(false);
            QTimer::singleShot(kFailedLoginPauseMs, m_cmdlogin,
                               [button = m_cmdlogin] { button->setEnabled(true); });
            return;
        }
        const QString key = rs->text(QStringLiteral("k"));
        rs.reset();
        m_setupStarted = true;
        for (QWidget* w : {static_cast<QWidget*>(m_txtuser), static_cast<QWidget*>(m_txtpass),
                           static_cast<QWidget*>(m_cmdlogin), static_cast<QWidget*>(m_cmdCancel)})
            w->setEnabled(false);
        setupFailed = !Routines::runSetup([&key] {
            DBCalls::setinstructor(key);
            Routines::afterlogin();
        });
    });
    // A set-up that failed half-way ends the program, as it does without a login.
    if (setupFailed)
        endProgram();
}

void frmLoadup::cmdCancel_Click()
{
    m_translucent.reset(); // closes at once, without fading
    m_closingForGood = true;
    EventGuard::run([this] { close(); });
    endProgram();
}

void frmLoadup::endProgram()
{
    Routines::endProgramLater();
}

void frmLoadup::unload()
{
    close();
}

void frmLoadup::closeEvent(QCloseEvent* event)
{
    if (Routines::closing()) {
        // The program ends: the window goes at once, whether it fades or not, and its end
        // starts nothing (the check and the timers belong to a session that is closing).
        m_tfade.stop();
        m_closingForGood = true;
        event->accept();
        QDialog::closeEvent(event);
        return;
    }
    if (!m_closingForGood && !m_setupStarted && !m_about) {
        // Closing the start-up window before the set-up began would leave a program with no
        // window and no way to end: it ends the program, as Cancel does.
        event->ignore();
        QTimer::singleShot(0, this, &frmLoadup::cmdCancel_Click);
        return;
    }
    if (!m_closingForGood && m_translucent && m_translucent->Supported() && m_opacity > 5) {
        event->ignore();
        m_fadeStep = -25;
        m_tfade.start();
        return;
    }
    event->accept();
    QDialog::closeEvent(event);
    if (!m_closingForGood) {
        m_closingForGood = true;
        emit unloaded();
    }
}

void frmLoadup::finishUnload()
{
    m_closingForGood = true;
    if (isVisible())
        close();
    if (m_about)
        done(QDialog::Accepted);
    emit unloaded();
}

void frmLoadup::keyPressEvent(QKeyEvent* event)
{
    if (m_about) {
        windowClicked();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        if (isLoginMode() && m_cmdCancel->isEnabled())
            cmdCancel_Click();
        return; // the splash does not close on Escape
    }
    QDialog::keyPressEvent(event);
}

void frmLoadup::mousePressEvent(QMouseEvent* event)
{
    windowClicked();
    QDialog::mousePressEvent(event);
}

bool frmLoadup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
        windowClicked();
    return QDialog::eventFilter(watched, event);
}

void frmLoadup::windowClicked()
{
    if (m_pb->isHidden())
        unload();
}

void frmLoadup::focusLogin()
{
    if (!m_txtuser->isHidden())
        m_txtuser->setFocus();
}
