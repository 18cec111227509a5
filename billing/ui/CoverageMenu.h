// The coverage editor's period commands: the calendar's context menu, the commands it runs on
// the clicked day (asking the change dialog for their dates), deleting the period picked in
// the list of periods, and printing the calendar. Every change stays in the editor's schedule
// until its OK.
#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <functional>

class CoverageCalendar;
class GridView;
class PopupMenu;
class QPrinter;
class dlgfeemodify;

class CoverageMenu : public QObject
{
    Q_OBJECT
public:
    CoverageMenu(dlgfeemodify& editor, CoverageCalendar* calendar, GridView* periods);

    // Makes the day current, finds its first payment and fills the menu for it.
    void prepare(const QDate& day);
    PopupMenu& menu() const { return *m_menu; }
    // Runs the command of an item key on the day, as choosing it in the menu does.
    void run(const QString& key, const QDate& day);
    // Removes the period of the list's current row; the last one is kept, with a message.
    void deleteselectedperiod();

    // How the Print command gets its printer; by default the print dialog.
    using PrinterChooser = std::function<bool(QPrinter&)>;
    void setPrinterChooser(PrinterChooser chooser) { m_choosePrinter = std::move(chooser); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void calendarMouseDown(Qt::MouseButtons button, Qt::KeyboardModifiers modifiers, double x,
                           double y);
    void dayChanged(const QDate& day);
    // Shows the change dialog for the mode; false when it was cancelled.
    bool askDate(bool limit);
    void changed(bool anything);
    void showDay(const QDate& day);

    void newcover(const QDate& day);
    void delay(const QDate& day);
    void movecover(const QDate& day);
    void stretchcover(const QDate& day);
    void cut(const QDate& day, bool atStart);
    void deletecover(const QDate& day);
    void print();

    dlgfeemodify& m_editor;
    CoverageCalendar* ctc;
    GridView* tlstPeriods;
    PopupMenu* m_menu;
    QString m_mode; // the key of the last chosen item
    PrinterChooser m_choosePrinter;
};
