// The holiday editor: one holiday's date, description and grouping, where a new grouping may be
// typed, and the grouping's colour, which every holiday of the grouping shows. A new holiday
// exists only in the editor until OK.
#pragma once

#include "core/ui/ClassTimeEditors.h"
#include "lists/ui/RecordFrame.h"

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <memory>

class ColourPicker;
class DateCalendar;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace Db {
class RowEditor;
}

class dlgHoliday : public QWidget, public HolidayEditor, public RecordFrame
{
    Q_OBJECT
    Q_INTERFACES(HolidayEditor ScheduleItemEditor ReusableWindow UnsavedWork)

public:
    explicit dlgHoliday(QWidget* parent = nullptr);
    ~dlgHoliday() override;

    QString reuseKey() const override { return m_key; }
    bool itsnew() const override { return m_itsnew; }
    void setItsNew(bool itsnew) override { m_itsnew = itsnew; }
    QWidget* srcform() const override { return m_srcform; }
    void setSrcForm(QWidget* srcform) override { m_srcform = srcform; }
    // Loads the holiday of the key, or starts a new one on the day (its time of day dropped).
    // A key that names no holiday is said and the editor closes.
    void setholiday(const QString& key, const QDate& day) override;

    // Whether anything was changed since the holiday was loaded or saved.
    bool changed() const { return m_changed; }

    DateCalendar* vmonth() const { return m_vmonth; }
    QLineEdit* txtname() const { return m_txtname; }
    QComboBox* cmbtypes() const { return m_cmbtypes; }
    ColourPicker* clrtype() const { return m_clrtype; }
    QPushButton* OKButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

protected:
    void closeEvent(QCloseEvent* event) override { closeRecord(event); }
    // Only changes that could be saved are asked about.
    bool unsavedChanges() const override;
    CloseQuestion closeQuestion() const override;
    bool saveRecord() override;

private:
    void Form_Load();
    void updateOK();
    // Shows the colour of the chosen grouping.
    void cmbtypes_Click();
    // The grouping (a typed one stored first), its colour and the holiday in one transaction;
    // then the month windows and the timetable are rebuilt.
    void saveHoliday();
    void OKButton_Click();
    void CancelButton_Click();
    void filltypes();

    DateCalendar* m_vmonth;
    QLineEdit* m_txtname;
    QComboBox* m_cmbtypes;
    ColourPicker* m_clrtype;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    std::unique_ptr<Db::RowEditor> m_row;
    QString m_key;
    bool m_changed = false;
    bool m_itsnew = false;
    QPointer<QWidget> m_srcform;
};
