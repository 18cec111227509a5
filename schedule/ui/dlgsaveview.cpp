/*
 * Lets the user type or pick a name for a saved view and asks the schedule window to store it. The
 * constructor fills the combo from freshly read views, and setup names the window whose saveview
 * does the storing. OK looks the text up in the list to tell an existing view from a new one.
 */
#include "schedule/ui/dlgsaveview.h"

#include "core/DataLinks.h"
#include "core/cComboData.h"
#include "core/ui/ComboItems.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/EventGuard.h"
#include "schedule/ui/frmSched.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

dlgsaveview::dlgsaveview(QWidget* parent)
    : QDialog(parent), m_cmbname(new QComboBox(this)),
      m_ok(new QPushButton(QStringLiteral("OK"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("Save View"));
    m_cmbname->setObjectName(QStringLiteral("cmbname"));
    m_cmbname->setEditable(true);
    // Keeps Enter from adding the typed text as an item, which the lookup on OK would then take
    // for a stored view.
    m_cmbname->setInsertPolicy(QComboBox::NoInsert);
    m_ok->setObjectName(QStringLiteral("OKButton"));
    m_ok->setDefault(true);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Name:"), this), 0, 0);
    layout->addWidget(m_cmbname, 0, 1, 1, 2);
    layout->addWidget(m_ok, 1, 1);
    layout->addWidget(m_cancel, 1, 2);

    cComboData& views = DataLinks::gViews();
    views.Requery();
    DataLinks::fillcombo(m_cmbname, views.Recordset(), false);
    // No view is preselected, so pressing OK straight away does not aim at the first one.
    m_cmbname->setCurrentIndex(-1);

    connect(m_ok, &QPushButton::clicked, this,
            EventGuard::guarded(this, &dlgsaveview::OKButton_Click));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void dlgsaveview::setup(frmSched* window)
{
    m_window = window;
}

void dlgsaveview::OKButton_Click()
{
    if (!m_window)
        return;
    QString name = m_cmbname->currentText();
    // A typed name that is a view's name means that view.
    const int listed = m_cmbname->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // The match is exact and minds case: with "Juniors" listed, "juniors" gets an empty key and
    // counts as new.
    QString key = listed >= 0 ? ComboItems::key(m_cmbname, listed) : QString();
    bool exists = listed >= 0;
    // On false the dialog stays open with the name still in it.
    if (m_window->saveview(key, name, exists))
        accept();
}
