/*
 * Joins a label, a device combo and its release button into one control, and turns the chosen
 * device's scans into signals. The choice and the claim on the device live in ScannerChoice, to
 * which most calls are passed on. Scans come in through grabcomm, which compares their device with
 * the current choice before it emits anything.
 */
#include "devices/ui/ScanAquire.h"

#include "devices/ui/ScannerChoice.h"
#include "platform/base/Twips.h"

#include <QComboBox>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>

ScanAquire::ScanAquire(QWidget* parent) : ScanPicker(parent)
{
    lbl = new QLabel(QStringLiteral("Source:"), this);
    lbl->setObjectName(QStringLiteral("lbl"));
    m_choice = new ScannerChoice(this);
    lbl->setGeometry(0, Twips::toPixels(45), Twips::toPixels(660), Twips::toPixels(270));
    m_choice->combo()->setGeometry(Twips::toPixels(660), 0, Twips::toPixels(1875),
                                   Twips::toPixels(330));
    m_choice->releaseButton()->setGeometry(Twips::toPixels(2520), 0, Twips::toPixels(375),
                                           Twips::toPixels(315));
    resize(Twips::toPixels(2910), Twips::toPixels(330));
    setMinimumHeight(Twips::toPixels(330));
}

void ScanAquire::refillscanners()
{
    m_choice->refill();
}

QString ScanAquire::device() const
{
    return m_choice->device();
}

void ScanAquire::aquire()
{
    m_choice->aquire();
}

bool ScanAquire::enabled() const
{
    return lbl->isEnabled();
}

void ScanAquire::enabled(bool on)
{
    // Goes through the choice for both values of `on`, so enabling also drops a device still
    // chosen. The label's state is what enabled() reports.
    m_choice->setEnabled(on);
    lbl->setEnabled(on);
}

bool ScanAquire::grabcomm(const QString& device, const QString& type, const QString& subject,
                          const QString& code)
{
    // A device this picker no longer has chosen goes back to check-in.
    if (device.isEmpty() || device != this->device())
        return false;
    bool numeric = false;
    // " 1 " is trimmed to kind 1 and emits studentscan with the subject. "7" or text that is no
    // number goes to otherscan, which carries the raw code instead.
    const int kind = type.trimmed().toInt(&numeric);
    if (numeric && kind == 1)
        emit studentscan(subject);
    else if (numeric && kind == 2)
        emit itemscan(subject);
    else
        emit otherscan(code);
    return true;
}

void ScanAquire::resizeEvent(QResizeEvent* event)
{
    ScanPicker::resizeEvent(event);
    const int width = event->size().width();
    QComboBox* combo = m_choice->combo();
    // In twips, a width of 2910 gives a combo of 2910 - 1041 = 1869 and a button at 2910 - 396 =
    // 2514. The lower bound of 0 keeps a very narrow control from asking for a negative width.
    combo->resize(std::max(0, width - Twips::toPixels(1041)), combo->height());
    m_choice->releaseButton()->move(width - Twips::toPixels(396), m_choice->releaseButton()->y());
}
