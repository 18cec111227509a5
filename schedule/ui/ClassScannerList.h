// The Scanners tab of the class-time editor: one row per scan device with the window of minutes
// around the class start in which a scan on it checks a member in to this class.
#pragma once

#include "platform/grid/ui/GridView.h"
#include "schedule/ScannerWindows.h"

#include <QList>
#include <QString>
#include <functional>

class ClassScannerList : public GridView
{
    Q_OBJECT

public:
    explicit ClassScannerList(QWidget* parent = nullptr);

    // The enabled devices, each with the class time's stored window when it has one.
    void load(const QString& classTimeKey);
    // True when every ticked device's window may be saved; otherwise the user has been told
    // what is wrong, and the cell to mend is opened after `showList` brought the list forward.
    bool check(const ScannerWindows::ClassTime& classTime, int startMinute,
               const std::function<void()>& showList);
    // The rows as the save writes them.
    QList<ScannerWindows::Row> rows();
    // The rows as load() left them.
    const QList<ScannerWindows::Row>& loadedRows() const { return m_loaded; }

private:
    void setColumns();
    bool ticked(int row);
    void openCell(int row, int column);

    QList<ScannerWindows::Row> m_loaded;
};
