/*
 * Asks for a date and a time of day in one modal dialog and joins them into a single QDateTime.
 * askDateTime builds the dialog, start fills the boxes and presets the outcome to cancelled, and
 * only an OK that passes the check stores a moment and clears that preset. Escape and the title
 * bar's close button therefore count as Cancel without code of their own.
 */
#include "reports/ui/dlgDateTimeEditor.h"

#include "core/ui/DateBoxes.h"
#include "platform/base/Clock.h"
#include "platform/base/DateFormats.h"
#include "platform/datepicker/ui/DateBox.h"
#include "platform/datepicker/ui/TimeBox.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

dlgDateTimeEditor::dlgDateTimeEditor(QWidget* owner)
    : QDialog(owner), m_dt(new DateBox(this)), m_tm(new TimeBox(this)),
      m_ok(new QPushButton(QStringLiteral("OK"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("Date/Time"));
    setModal(true);
    m_dt->setObjectName(QStringLiteral("dt"));
    m_dt->setAccessibleName(QStringLiteral("Date"));
    m_dt->setDisplayFormat(DateFormats::shortPatternFor());
    m_tm->setObjectName(QStringLiteral("tm"));
    m_tm->setAccessibleName(QStringLiteral("Time"));
    m_tm->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_ok->setObjectName(QStringLiteral("OKButton"));
    m_ok->setDefault(true);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));

    auto* fields = new QHBoxLayout;
    fields->addWidget(m_dt);
    fields->addWidget(m_tm);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &dlgDateTimeEditor::OKButton_Click);
    connect(m_cancel, &QPushButton::clicked, this, &dlgDateTimeEditor::CancelButton_Click);
}

void dlgDateTimeEditor::start(const QDateTime& from)
{
    m_dt->setDate(from.date());
    m_tm->setTime(from.time());
    m_cancelled = true;
}

void dlgDateTimeEditor::OKButton_Click()
{
    // Leaving before anything is stored keeps m_cancelled true, so a Cancel after a refused OK
    // still returns the starting value.
    if (!DateBoxes::takenOrSay(*this))
        return;
    m_cancelled = false;
    const QTime time = m_tm->time();
    // Rebuilt from whole seconds, because the starting time may carry a fraction the box does not
    // show: 14:05:09.730 becomes 14:05:09.
    m_chosen = QDateTime(m_dt->date(), QTime(time.hour(), time.minute(), time.second()));
    accept();
}

void dlgDateTimeEditor::CancelButton_Click()
{
    reject();
}

QDateTime dlgDateTimeEditor::askDateTime(QWidget* owner, const QDateTime& initial)
{
    dlgDateTimeEditor dialog(owner);
    // The clock's time only fills the boxes; Cancel still returns the invalid `initial`, so no
    // value stays no value.
    dialog.start(initial.isValid() ? initial : Clock::now());
    dialog.exec();
    return dialog.m_cancelled ? initial : dialog.m_chosen;
}
