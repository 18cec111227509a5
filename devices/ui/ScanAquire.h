// The scanner picker: a window chooses one of the scan devices here and, while it is chosen,
// the device's scans come to the picker instead of checking members in; the picker tells its
// window what was scanned. Its claim ends when it is released, disabled or destroyed.
#pragma once

#include "core/ui/ScanPicker.h"
#include "devices/ScanOwner.h"

class QLabel;
class ScannerChoice;

class ScanAquire : public ScanPicker, public ScanOwner
{
    Q_OBJECT
public:
    explicit ScanAquire(QWidget* parent = nullptr);

    void setup() override { refillscanners(); }
    void refillscanners();
    void aquire() override;

    bool enabled() const;
    // Lets the chosen device go first, so a later enable starts with none chosen.
    void enabled(bool on);

    // The chosen device's key; empty when none is chosen.
    QString device() const;

    bool grabcomm(const QString& device, const QString& type, const QString& subject,
                  const QString& code) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* lbl;
    ScannerChoice* m_choice;
};
