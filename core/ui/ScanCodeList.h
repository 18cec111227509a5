// The scan-code list of a record window (a member's or an item's other scannable ids), which the
// scan-device windows provide: a record window places the list the devices registered, or a
// disabled stand-in until they have.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class ScanCodeList : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Refills the scanner list and keeps the kind of record ("Student", ...).
    virtual void setup(const QString& kind) = 0;
    // Claims the scanner chosen in the list, so that its scans reach this list.
    virtual void aquire() = 0;
    // Drops every scanner claim of this list.
    virtual void releaseDevices() = 0;
    // Lists the other scannable ids of the member with the key.
    virtual void setStudent(const QString& memberKey) = 0;

    // The member's save, in three steps. Before its transaction: claims the fingerprints the
    // scan server reported since the load (the key is empty for a member not stored yet); the
    // claim commits apart, so it must not run inside a transaction. False when a finger could
    // not be claimed: the user has been told, and the save goes no further.
    virtual bool claimFingers(const QString& memberKey) = 0;
    // Inside the save's transaction, once the member has its key: writes the ids. Errors reach
    // the caller, whose rollback leaves the list as it was.
    virtual void saveStudent(const QString& memberKey) = 0;
    // After the commit: tells the scan servers of fingerprints claimed and deleted, and the
    // list takes the keys of the rows stored.
    virtual void studentSaved() = 0;

signals:
    // The user changed the listed codes.
    void codeschanged();
};

namespace ScanCodeLists {

using Factory = std::function<ScanCodeList*(QWidget* parent)>;

// Replaces the factory registered before; an empty one removes it.
void registerFactory(Factory factory);
bool available();
// A new list owned by `parent`; nullptr when none is registered.
ScanCodeList* create(QWidget* parent);

} // namespace ScanCodeLists
