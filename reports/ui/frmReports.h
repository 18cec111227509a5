// The report library: every report of the school in a tree of folders, with one check box per
// kind of window whose Print menu offers the report. Folders are made, renamed in place, moved
// by dragging and deleted here; reports are moved, offered, opened and exported. Each change is
// written at once. One window; a saved report or an import refills it.
#pragma once

#include "core/ui/RefreshListeners.h"
#include "lists/ui/ExpandedList.h"
#include "lists/ui/MainListFrame.h"
#include "platform/popupmenu/PopupMenu.h"

#include <QSet>
#include <QString>

namespace Db {
class Recordset;
}

class frmReports : public MainListFrame, public ReportLibraryListener
{
    Q_OBJECT
    Q_INTERFACES(ReportLibraryListener)

public:
    // Column 0 is the name; the window kinds follow in their fixed order.
    static constexpr int kNameColumn = 0;
    static constexpr int kFirstKindColumn = 1;

    explicit frmReports(QWidget* parent = nullptr);

    // The tree again from the database, every level, with the folders that were open opened
    // again and the same current row.
    void refill_reports() override;

    // The report commands of a menu enabled and worded for the selected rows.
    static void enablereportcommands(PopupMenu& menu, const Grid& grid);

    // Files the selected rows under the row a drop lands on: a folder takes them, a report's
    // folder takes them, no row means the top level. A folder never goes into itself or below.
    void moveSelectedTo(int targetRow);

    PopupMenu& pop() { return m_pop; }

protected:
    void listCellEdited(int row, int column) override;
    void listDoubleClicked(int row) override;
    void listMouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x,
                       double y) override;
    void listDropped(const QMimeData* data, Qt::DropAction effect, Qt::MouseButtons buttons,
                     Qt::KeyboardModifiers modifiers, double x, double y) override;
    void menuClicked(int index) override;
    void menuOpening(int index) override;

private:
    void Form_Load();
    void defineColumns();
    void wireDrag();
    // Adds the rows of one level under parentRow (-1: the top), then each folder's own level.
    void fillLevel(int parentRow, const QString& parentFolderKey);
    int addFolderRow(int parentRow, const Db::Recordset& rows);
    int addReportRow(int parentRow, Db::Recordset& rows); // moves past the report's rows
    // Check boxes of a report row: a report that reads the attendance matrix keeps only the
    // Attendance box (and those still ticked) once it is offered anywhere.
    void showKindBoxes(int row);
    void kindTicked(int row, int column);
    void folderRenamed(int row);

    PopupMenu m_pop;
    ExpandedList m_expanded;
    QSet<QString> m_matrixReports; // of the last refill
};
