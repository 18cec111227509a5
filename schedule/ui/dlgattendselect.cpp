/*
 * Offers the lessons of a month window for choice and passes the chosen one back to it. setup
 * builds the list from the window's grid headers and stores each lesson's grid column with its
 * item. OK or a double click then calls the window's selectclass with that column and the header
 * text. The window is held by a QPointer, so one that has been destroyed is noticed.
 */
#include "schedule/ui/dlgattendselect.h"

#include "core/ui/EventGuard.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"
#include "schedule/ui/MonthColumns.h"
#include "schedule/ui/frmMonth.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

dlgattendselect::dlgattendselect(QWidget* parent)
    : QDialog(parent), m_lstclass(new QListWidget(this)),
      m_ok(new QPushButton(QStringLiteral("OK"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("Select Class"));
    m_lstclass->setObjectName(QStringLiteral("lstclass"));
    m_ok->setObjectName(QStringLiteral("OKButton"));
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    m_ok->setDefault(true);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Record the attendance at:"), this), 0, 0, 1, 3);
    layout->addWidget(m_lstclass, 1, 0, 1, 3);
    layout->addWidget(m_ok, 2, 1);
    layout->addWidget(m_cancel, 2, 2);

    connect(m_ok, &QPushButton::clicked, this,
            EventGuard::guarded(this, &dlgattendselect::OKButton_Click));
    connect(m_lstclass, &QListWidget::itemDoubleClicked, this,
            EventGuard::guarded(this, &dlgattendselect::OKButton_Click));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void dlgattendselect::setup(frmMonth* owner)
{
    m_owner = owner;
    m_lstclass->clear();
    if (!owner)
        return;
    const Grid& grid = owner->grid();
    const GridLevel& level = grid.allLevels();
    // Starts at column 1 at the least, even when fixedcols is 0.
    for (int c = std::max(owner->fixedcols, 1); c < level.columnCount(); ++c) {
        // The empty month's column has no lesson to choose either.
        if (!owner->cancellations.k(c).isEmpty() ||
            level.column(c).style().tag == ListCode::kSeparatorTag ||
            grid.headerView(c).look.tag.isEmpty())
            continue;
        auto* item = new QListWidgetItem(grid.headerView(c).text, m_lstclass);
        // Skipped columns make list rows and grid columns differ: with lessons in columns 5 and 7
        // and a separator in 6, list row 1 stands for column 7.
        item->setData(Qt::UserRole, c);
    }
    if (m_lstclass->count() > 0)
        m_lstclass->setCurrentRow(0);
}

void dlgattendselect::OKButton_Click()
{
    const QListWidgetItem* item = m_lstclass->currentItem();
    if (!item || !m_owner)
        return;
    // Column and text are taken before the dialog closes; selectclass reads the day from the start
    // of the text.
    const int column = item->data(Qt::UserRole).toInt();
    const QString title = item->text();
    accept();
    m_owner->selectclass(column, title);
}
