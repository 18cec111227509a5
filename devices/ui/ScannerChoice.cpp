/*
 * Keeps the claim on a scan device in step with the combo's current index. A change of index, by
 * the user or by code, runs aquire, which hands the current key to commports, empty when none is
 * chosen. release and setEnabled rely on that signal and do not call commports themselves.
 */
#include "devices/ui/ScannerChoice.h"

#include "core/DataLinks.h"
#include "core/ui/ComboItems.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/EventGuard.h"
#include "devices/commports.h"

#include <QComboBox>
#include <QStyle>
#include <QToolButton>

ScannerChoice::ScannerChoice(QWidget* control) : QObject(control), m_control(control)
{
    cmbscanner = new QComboBox(control);
    cmbscanner->setObjectName(QStringLiteral("cmbscanner"));
    Command1 = new QToolButton(control);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setIcon(control->style()->standardIcon(QStyle::SP_DialogCloseButton));
    Command1->setIconSize({16, 16});
    Command1->setToolTip(QStringLiteral("Release the scanner"));
    Command1->setEnabled(false);
    connect(cmbscanner, &QComboBox::currentIndexChanged, this,
            [this](int) { EventGuard::run([this] { aquire(); }); });
    connect(Command1, &QToolButton::clicked, this,
            [this] { EventGuard::run([this] { release(); }); });
}

void ScannerChoice::refill()
{
    DataLinks::fillcombodata(cmbscanner, DataLinks::gInputDevices(), QStringLiteral("k"),
                             QStringLiteral("name"), false);
}

QString ScannerChoice::device() const
{
    return ComboItems::currentKey(cmbscanner);
}

void ScannerChoice::aquire()
{
    const QString key = device();
    commports::shared().acquireDevice(key, m_control);
    Command1->setEnabled(!key.isEmpty());
}

void ScannerChoice::release()
{
    // The index change runs aquire with an empty key, which also disables the button. When the
    // index is already -1 Qt sends no signal and nothing happens.
    cmbscanner->setCurrentIndex(-1);
}

void ScannerChoice::setEnabled(bool on)
{
    // Disabling a combo leaves its index alone, so the claim would outlast the disable without
    // this release.
    if (cmbscanner->currentIndex() >= 0)
        release();
    cmbscanner->setEnabled(on);
}
