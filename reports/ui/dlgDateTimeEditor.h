// The "Date/Time" dialog: a date and a time of day, for the condition values of the query panel
// that are moments (the fields edited with the date-time editor).
#pragma once

#include <QDateTime>
#include <QDialog>

class DateBox;
class QPushButton;
class TimeBox;

class dlgDateTimeEditor : public QDialog
{
    Q_OBJECT
public:
    explicit dlgDateTimeEditor(QWidget* owner);

    // Shows the dialog modally over `owner`, starting at `initial`, or at the clock's now when
    // `initial` is not valid (no value yet). The chosen moment, or `initial` unchanged on Cancel.
    static QDateTime askDateTime(QWidget* owner, const QDateTime& initial);

    DateBox* dt() const { return m_dt; }
    TimeBox* tm() const { return m_tm; }
    QPushButton* OKButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    // A date that is no day is named and the dialog stays open with it.
    void OKButton_Click();
    void CancelButton_Click();

private:
    void start(const QDateTime& from);

    DateBox* m_dt;
    TimeBox* m_tm;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    bool m_cancelled = true;
    QDateTime m_chosen;
};
