// "New Scan Item": confirms a code that a scan-code list does not hold by reading it again
// until one code clearly leads, then hands it to the list as a new row "New Scan". It counts
// the reads of the device it holds while open and the codes typed on a keyboard-wedge reader.
#pragma once

#include "devices/ScanOwner.h"
#include "devices/ScanReads.h"

#include <QDialog>
#include <QPointer>

class QProgressBar;
class QPushButton;
class QStatusBar;
class scancodectl;

class dlgaddscan : public QDialog, public ScanOwner
{
    Q_OBJECT
public:
    // The owner receives the accepted code; the dialog is modal over `window`.
    dlgaddscan(scancodectl* owner, QWidget* window);

    // Whether an enrolment dialog is open anywhere in the program.
    static bool isOpen();

    // Counts one read and closes when a code leads alone.
    void addtovalues(const QString& code);
    void verifyfields();

    // Every read of the held device counts, whatever its type, until the dialog has closed.
    bool grabcomm(const QString& device, const QString& type, const QString& subject,
                  const QString& code) override;

    QString status() const;
    QProgressBar* confidence() const { return pconf; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<scancodectl> m_owner;
    ScanReads m_reads;
    QString m_wedge;
    bool m_finished = false;

    QStatusBar* sb;
    QProgressBar* pconf;
    QPushButton* OKButton;
    QPushButton* CancelButton;
};

// Runs the dialog for commports' enrolment of a scanned code; the owner must be a scan-code
// list.
std::unique_ptr<ScanEnrolment> makeScanEnrolment(QObject* owner, const QString& code);
