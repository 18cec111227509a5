// A date picker that may hold no date: a tick box beside the date, unticked meaning Null. The
// value is a QVariant: a QDate, or a null QVariant when no date is ticked.
#pragma once

#include <QDate>
#include <QVariant>
#include <QWidget>

class QCheckBox;
class QDateEdit;

class DatePicker : public QWidget
{
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);

    // A QDate, or a null QVariant when no date is ticked.
    QVariant value() const;
    bool isNull() const;
    QDate date() const; // invalid when Null
    // A valid QDate (or a date-time, whose day counts) ticks the box; anything else unticks it.
    // Raises changed() when the value differs, whether the program or the user set it.
    void setValue(const QVariant& value);
    void setDate(const QDate& date) { setValue(date); }
    void clear() { setValue(QVariant()); }

    void setDisplayFormat(const QString& format);

signals:
    void changed();

private:
    void takeEdit();

    QCheckBox* m_tick = nullptr;
    QDateEdit* m_edit = nullptr;
    QVariant m_value;
    bool m_setting = false;
};
