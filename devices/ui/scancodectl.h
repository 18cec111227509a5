// The scan-code list of a member (cards, tags, fingerprints) or of a stock item's sizes
// (barcodes, one group per size): codes come from the device chosen below the list, or are
// typed on a keyboard-wedge reader; a code not listed yet is confirmed by the enrolment dialog
// before it is added. Codes are kept exactly as typed or scanned.
#pragma once

#include "core/ui/ScanCodeList.h"
#include "devices/ScanGroups.h"
#include "devices/ScanOwner.h"

#include <QStringList>
#include <vector>

class GridView;
class Grid;
class QLabel;
class ScannerChoice;

namespace Db {
class Recordset;
}

class scancodectl : public ScanCodeList, public ScanOwner
{
    Q_OBJECT
public:
    explicit scancodectl(QWidget* parent = nullptr);
    ~scancodectl() override;

    static inline const QString MemberMode = QStringLiteral("Student");
    static inline const QString ItemMode = QStringLiteral("StockItem");

    void refillscanners();
    void aquire() override;
    using ScanCodeList::setup;
    void setup(const QString& mode) override;
    // Item mode.
    void setup() { setup(ItemMode); }
    void releaseDevices() override;
    void setStudent(const QString& memberKey) override;
    bool claimFingers(const QString& memberKey) override;
    void saveStudent(const QString& memberKey) override;
    void studentSaved() override;
    // Stores the group's codes as barcodes of the item (the group's key when the item is empty)
    // in one transaction; codes stored for the first time keep the keys they were given, so a
    // later save updates them. A group the list does not hold writes nothing.
    void savegroup(const QString& groupKey, const QString& itemKey = QString());
    // The groups as they stand, and back: a caller whose own transaction rolls back after
    // savegroup ran inside it puts them back, so that the codes stored there are new again.
    ScanGroups groups() const { return m_groups; }
    void restoreGroups(const ScanGroups& before);

    // How long a fingerprint claim waits for the scan server's row, and the pause between tries.
    static constexpr int ClaimWaitMs = 2000;
    static constexpr int ClaimRetryMs = 40;

    bool enabled() const;
    // Lets the chosen device go first.
    void enabled(bool on);

    // The current group's key; empty when none is current.
    QString group() const;
    // Empty: disables the list and empties it, the current group unchanged. Otherwise makes
    // the group current (new when unknown) and lists its live codes.
    void setGroup(const QString& key);

    // Adds the code to the current group and a row to the list.
    void addotherscan(const QString& k, const QString& name, const QString& data, bool finger,
                      bool sel = true, bool newfinger = false);
    // Adds a row only.
    void addotherscanlist(const QString& k, const QString& name, const QString& data, int uid,
                          bool finger, bool sel = false, bool newfinger = false);
    // The records (k, description, data, id) in place of the listed rows, their codes appended
    // to the current group; a record without data is a fingerprint shown by its id. Loading is
    // no change of the user's: it raises no codeschanged.
    void fillotherscan(Db::Recordset& records);

    bool grabcomm(const QString& device, const QString& type, const QString& subject,
                  const QString& code) override;

    QString mode() const { return m_mode; }
    QString device() const;
    Grid& list() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool memberMode() const { return m_mode == MemberMode; }
    void showGroup();
    void typed(int keyCode);
    void deleteSelected();
    void tlstother_CellEdited(int row);
    void changed();
    // Opens the enrolment dialog for a typed code: no device, the code not counted.
    void enrolTyped();

    QLabel* lblcodes;
    GridView* tlstother;
    QLabel* Label32;
    ScannerChoice* m_choice;

    // A list row (by its row id) and the key it is stored under.
    struct StoredRow
    {
        int rowId;
        QString k;
    };

    QString m_mode = ItemMode;
    std::vector<StoredRow> m_claimed; // fingerprints claimed for the save under way
    std::vector<StoredRow> m_stored;  // rows the save wrote, keyed once it commits
    QStringList m_fingersAdded;
    QStringList m_fingersDeleted;
    ScanGroups m_groups;
    QString m_wedge;
    bool m_loading = false;
};
