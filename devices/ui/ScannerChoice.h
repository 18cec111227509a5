// The device combo and release button of the scan controls: the device chosen is claimed for
// the control that holds them, and choosing none (the release button, a disable) lets it go.
#pragma once

#include <QObject>
#include <QString>

class QComboBox;
class QToolButton;
class QWidget;

class ScannerChoice : public QObject
{
    Q_OBJECT
public:
    // The combo and button are children of `control`, which claims the device.
    explicit ScannerChoice(QWidget* control);

    QComboBox* combo() const { return cmbscanner; }
    QToolButton* releaseButton() const { return Command1; }

    // Requeries the devices, keeping the choice.
    void refill();
    // The chosen device's key; empty when none is chosen.
    QString device() const;
    // Claims the chosen device for the control, or lets its claims go when none is chosen.
    void aquire();
    // No device chosen: the change lets the device go.
    void release();
    // Lets the chosen device go first.
    void setEnabled(bool on);

private:
    QWidget* m_control;
    QComboBox* cmbscanner;
    QToolButton* Command1;
};
