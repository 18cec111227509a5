// A date picker that may hold no date: a tick box beside the date box, unticked meaning Null.
// The value is a QVariant: a QDate, or a null QVariant when no date is ticked.
#pragma once

#include <QDate>
#include <QVariant>
#include <QWidget>

class QCheckBox;
class DateBox;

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
    // Raises changed() when the value differs, whether the program or the user set it, and when
    // the typed text stops or starts being a day.
    void setValue(const QVariant& value);
    void setDate(const QDate& date) { setValue(date); }
    void clear() { setValue(QVariant()); }

    void setDisplayFormat(const QString& format);
    // The last day the picker takes; a later day typed is refused as typed.
    void setMaximumDate(const QDate& last);

    // A ticked picker whose typed text is no day ("31/02/1985") or one it does not take: its
    // value is still the last day it held, which a window must not save in the typed text's
    // place.
    bool typedNotADate() const;
    QString typedText() const;

signals:
    void changed();

private:
    void takeEdit();

    QCheckBox* m_tick = nullptr;
    DateBox* m_edit = nullptr;
    QVariant m_value;
    bool m_setting = false;
    bool m_typedBad = false;
};
