/*
 * Gathers repeated reads of one code until ScanReads accepts a leader, then closes the dialog and
 * gives that code to the owning list. Reads arrive by two ways, grabcomm for the held device and
 * keyPressEvent for a reader that types, and both end in addtovalues. m_finished marks the end for
 * both, whether a code was accepted or the dialog was cancelled. ScanEnrolmentRun wraps the dialog
 * for commports and guards against its window being destroyed first.
 */
#include "devices/ui/dlgaddscan.h"

#include "core/RoutinesUtil.h"
#include "core/ui/EventGuard.h"
#include "core/ui/NotAvailable.h"
#include "core/ui/WindowKinds.h"
#include "devices/ui/scancodectl.h"
#include "platform/base/Twips.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

dlgaddscan::dlgaddscan(scancodectl* owner, QWidget* window) : QDialog(window), m_owner(owner)
{
    WindowKinds::mark(this, ScanEnrolmentKind);
    setWindowTitle(QStringLiteral("New Scan Item"));
    setModal(true);
    sb = new QStatusBar(this);
    sb->setObjectName(QStringLiteral("sb"));
    sb->setSizeGripEnabled(false);
    sb->showMessage(QStringLiteral("Please scan again to verify recording"));
    pconf = new QProgressBar(this);
    pconf->setObjectName(QStringLiteral("pconf"));
    pconf->setRange(0, 100);
    pconf->setValue(0);
    pconf->setFormat(QStringLiteral("%p%"));
    pconf->setTextVisible(true);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    // OK stays hidden because the dialog accepts by itself as soon as a code is confirmed.
    OKButton->setVisible(false);
    Routines::allowCommand(*OKButton, QStringLiteral("Scan again to verify the recording."));
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // Keys are the reader's typing: no button takes them.
    OKButton->setFocusPolicy(Qt::NoFocus);
    CancelButton->setFocusPolicy(Qt::NoFocus);
    CancelButton->setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pconf);
    layout->addLayout(buttons);
    layout->addWidget(sb);
    // Wide enough for the confidence text in full.
    setMinimumWidth(Twips::toPixels(5400));
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Covers Cancel and Escape as well as acceptance, so a read that comes after any of them is
    // refused.
    connect(this, &QDialog::finished, this, [this] { m_finished = true; });
}

bool dlgaddscan::isOpen()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // A closed dialog may still exist until its enrolment run is destroyed, so only a visible
        // one counts as open.
        if (qobject_cast<dlgaddscan*>(widget) && widget->isVisible())
            return true;
    }
    return false;
}

QString dlgaddscan::status() const
{
    return sb->currentMessage();
}

void dlgaddscan::verifyfields()
{
    Routines::allowCommand(*OKButton, {});
}

void dlgaddscan::addtovalues(const QString& code)
{
    // Each handled key brings the result of wedgekey here, and an empty one must not be counted as
    // a read.
    if (code.isEmpty() || m_finished)
        return;
    const ScanReads::Verdict verdict = m_reads.add(code);
    if (verdict.accepted) {
        // Set before accept() so that a read arriving while the dialog closes is not counted. The
        // list gets its row only after the close, and gets the leading code, which need not be the
        // code of this last read.
        m_finished = true;
        accept();
        if (m_owner)
            m_owner->addotherscan(QString(), QStringLiteral("New Scan"), verdict.leader, false);
        return;
    }
    // A verdict of 50 percent, for example, shows "Confidence is 50% - please scan again" and sets
    // the bar to 50.
    sb->showMessage(QStringLiteral("Confidence is %1% - please scan again").arg(verdict.percent));
    pconf->setValue(verdict.percent);
}

bool dlgaddscan::grabcomm(const QString&, const QString&, const QString&, const QString& code)
{
    // Reads after the dialog closed are no longer its own.
    if (m_finished)
        return false;
    addtovalues(code);
    return true;
}

void dlgaddscan::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Return and Enter become 13 here and are not passed to QDialog, which would use them to press
    // a default button. Other keys give the first character of their text, so "A" gives 65.
    int keyCode = 0;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        keyCode = 13;
    else if (event->key() == Qt::Key_Backspace)
        keyCode = 8;
    else if (!event->text().isEmpty())
        keyCode = event->text().at(0).unicode();
    // Keys without text, such as Shift or the arrows, are no part of a code and keep their usual
    // handling.
    if (keyCode == 0) {
        QDialog::keyPressEvent(event);
        return;
    }
    EventGuard::run([&] { addtovalues(Routines::wedgekey(keyCode, m_wedge)); });
}

namespace {
// commports holds the dialog for the enrolment; the dialog itself belongs to the owner's
// window, which may close first.
class ScanEnrolmentRun : public ScanEnrolment
{
public:
    explicit ScanEnrolmentRun(dlgaddscan* dialog) : m_dialog(dialog) {}
    // Deletes the dialog if its parent window has not done so already; the guarded pointer is null
    // in that case and the delete does nothing.
    ~ScanEnrolmentRun() override { delete m_dialog.data(); }
    QObject* claimant() override { return m_dialog; }
    void addtovalues(const QString& code) override
    {
        if (m_dialog)
            m_dialog->addtovalues(code);
    }
    void exec() override
    {
        // exec() runs an event loop of its own, in which reads still reach addtovalues.
        if (m_dialog)
            m_dialog->exec();
    }

private:
    QPointer<dlgaddscan> m_dialog;
};
} // namespace

std::unique_ptr<ScanEnrolment> makeScanEnrolment(QObject* owner, const QString&)
{
    auto* list = qobject_cast<scancodectl*>(owner);
    if (!list)
        return nullptr;
    // The list's window becomes the parent, so the dialog is modal over it and is destroyed with
    // it if the run has not deleted it before.
    return std::make_unique<ScanEnrolmentRun>(new dlgaddscan(list, list->window()));
}
