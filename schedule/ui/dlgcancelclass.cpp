/*
 * Asks for a reason and passes it, with the lesson given to setup, to the month window's
 * cancelclass. setup must come before OK, since it supplies the window, column, class time and
 * date that the button handler sends on. The dialog stores nothing itself.
 */
#include "schedule/ui/dlgcancelclass.h"

#include "core/ui/EventGuard.h"
#include "core/ui/WindowKinds.h"
#include "platform/base/LogCategories.h"
#include "schedule/ui/frmMonth.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>

dlgcancelclass::dlgcancelclass(QWidget* parent)
    : QDialog(parent), m_txtreason(new QLineEdit(this)),
      m_ok(new QPushButton(QStringLiteral("OK"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    WindowKinds::mark(this, CancelClassKind);
    m_txtreason->setObjectName(QStringLiteral("txtreason"));
    m_ok->setObjectName(QStringLiteral("OKButton"));
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    m_ok->setDefault(true);

    auto* note = new QLabel(
        QStringLiteral("NOTE: Any attendance currently recorded for this class will be deleted."),
        this);
    note->setWordWrap(true);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Reason:"), this), 0, 0);
    layout->addWidget(m_txtreason, 0, 1, 1, 2);
    layout->addWidget(note, 1, 0, 1, 3);
    layout->addWidget(m_ok, 2, 1);
    layout->addWidget(m_cancel, 2, 2);

    connect(m_ok, &QPushButton::clicked, this,
            EventGuard::guarded(this, &dlgcancelclass::OKButton_Click));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void dlgcancelclass::setup(QWidget* month, const QString& title, int column,
                           const QString& lessonKey, const QDate& lessonDate)
{
    // A window of another kind gives null here, and OK then closes the dialog without cancelling a
    // lesson.
    m_owner = qobject_cast<frmMonth*>(month);
    m_column = column;
    m_classTime = lessonKey;
    m_day = lessonDate;
    setWindowTitle(QStringLiteral("Cancel ") + title + QLatin1Char('?'));
}

void dlgcancelclass::OKButton_Click()
{
    const QString reason = m_txtreason->text();
    // The dialog is closed before the lesson is cancelled, because cancelclass may put up a
    // message of its own about paid charges. The QPointer is tested afterwards, in case the month
    // window has gone.
    accept();
    if (m_owner)
        m_owner->cancelclass(m_column, m_classTime, reason, m_day);
}
