// The Reports tab of the class-time editor: the reports produced on the days the class meets, a
// set number of minutes before it starts, each printed at once or shown on screen. Rows are
// added and removed from its menu and the Delete key; a stored row removed stays hidden until
// the save stamps it deleted.
#pragma once

#include "platform/grid/ui/GridView.h"
#include "schedule/ClassReportSchedule.h"

#include <QList>
#include <QString>

class PopupMenu;
class cDrag;

class ClassReportList : public GridView
{
    Q_OBJECT

public:
    explicit ClassReportList(QWidget* parent = nullptr);

    // The class time's stored schedules.
    void load(const QString& classTimeKey);
    // False, after telling the user, while a row names no report.
    bool configured();
    // The rows as the save writes them.
    QList<ClassReportSchedule::Row> rows();
    // The rows as load() left them.
    const QList<ClassReportSchedule::Row>& loadedRows() const { return m_loaded; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setColumns();
    void fillReports(GridDropDownList& list);
    void fillOutputs(GridDropDownList& list);
    int addRow(const QString& key, const QString& reportKey, bool active,
               const QString& minutesBefore, const QString& output);
    void removeSelected();
    void newRow();
    void showMenu(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x, double y);

    PopupMenu* m_menu;
    cDrag* m_drag;
    QList<ClassReportSchedule::Row> m_loaded;
};
