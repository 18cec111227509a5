/*
 * Builds a four-column list window and two kinds derived from it, and forwards column resizes,
 * header clicks and size changes to the shared window defaults. The base constructor sets up the
 * grid and its signals; each derived constructor then marks its kind, adds its own control and
 * calls load(), which fetches the layout record m_defaults. The size handlers test m_defaults
 * first because it is empty until then. The setters for art, location and class, and the refresh
 * steps, append a line to calls, so a test can check both what was called and in what order.
 */
#include "tests/lists/LayoutTestWindows.h"

#include "lists/ui/cWindowDefaults.h"
#include "platform/base/Error.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"

#include <QEvent>
#include <QVBoxLayout>

namespace {
// Column keys of the test list; "active" is a check-box column.
const char* const kColumns[] = {"firstname", "lastname", "Grd", "active"};
} // namespace

namespace layouttest {

LayoutListWindow::LayoutListWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), m_list(new GridView(this))
{
    m_list->setObjectName(QStringLiteral("tlstMonth"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    resize(400, 300);

    GridLevel& top = grid().topLevel();
    top.setColumnCount(int(std::size(kColumns)));
    for (int c = 0; c < int(std::size(kColumns)); ++c) {
        top.column(c).setKey(QString::fromLatin1(kColumns[c]));
        top.column(c).setCaption(QString::fromLatin1(kColumns[c]));
    }
    top.column(QStringLiteral("active")).style().edit.kind = GridEditSettings::CheckBox;

    // The lambda reads m_defaults when the signal fires, not when it is connected, so it uses the
    // record that load() fetches later.
    connect(m_list, &GridView::columnResized, this, [this](GridLevel* level, int column, int px) {
        ListCode::gWinDefaults().columnresized(this, *m_defaults, grid(), *level, column, px);
    });
    connect(m_list, &GridView::headerClicked, this,
            [this](GridLevel* level, int column, GridHeaderClick kind) {
                ListCode::gWinDefaults().headerclicked(this, *m_defaults, grid(), *level, column,
                                                       kind);
            });
}

Grid& LayoutListWindow::grid() const
{
    return m_list->grid();
}

// Runs in the derived constructors because the object has its final dynamic type there; inside the
// base constructor metaObject() would still report LayoutListWindow.
void LayoutListWindow::load()
{
    m_defaults = ListCode::gWinDefaults().getdefaults(this);
    GridLevel& top = grid().topLevel();
    for (int c = 0; c < top.columnCount(); ++c)
        m_defaults->setgridcolwidth(top, c, 1200);
    if (m_defaults->numsort > 0)
        m_defaults->setsorting(grid(), top);
}

// The throw comes before both assignments, so a failing window keeps its old art and logs nothing.
// storeDojang has no such check. In frmMonth::showSaved the art comes first, so the throw also
// leaves location, month and class as they were.
void LayoutListWindow::storeArt(const QString& key)
{
    if (failing)
        throw talvora::Error(QStringLiteral("the art combo is gone"));
    m_art = key;
    calls << QStringLiteral("setart:") + key;
}

void LayoutListWindow::storeDojang(const QString& key)
{
    m_dojang = key;
    calls << QStringLiteral("setdojang:") + key;
}

void LayoutListWindow::addMember(const QString& first, const QString& last, const QString& grade)
{
    const int row = grid().addRow(first);
    grid().setValue(row, QStringLiteral("firstname"), first);
    grid().setValue(row, QStringLiteral("lastname"), last);
    grid().setValue(row, QStringLiteral("Level"), grade);
}

// topRow(i) turns a position in the list into a row number, so the names follow the sorting and
// not the order of the addMember calls.
QStringList LayoutListWindow::shownOrder() const
{
    QStringList names;
    for (int i = 0; i < grid().topRowCount(); ++i) {
        const int row = grid().topRow(i);
        names << grid().text(row, QStringLiteral("firstname")) + QLatin1Char(' ') +
                     grid().text(row, QStringLiteral("lastname"));
    }
    return names;
}

void LayoutListWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_defaults && !isMinimized())
        ListCode::gWinDefaults().resize_event(this);
}

// Minimising also raises WindowStateChange, but isMinimized() is then true and nothing is passed
// on; restoring or maximising gets through.
void LayoutListWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && m_defaults && !isMinimized())
        ListCode::gWinDefaults().resize_event(this);
}

frmStudents::frmStudents(QWidget* parent)
    : LayoutKind(parent), m_ctb(new QToolBar(this)), m_inactive(nullptr)
{
    // The kind is marked before load(), so the window already carries it when getdefaults receives
    // it.
    WindowKinds::mark(this, MemberListKind);
    m_ctb->setObjectName(QStringLiteral("ctb"));
    m_ctb->addAction(QStringLiteral("new"));
    m_ctb->addAction(QStringLiteral("edit"));
    m_ctb->addAction(QStringLiteral("print"));
    m_inactive = m_ctb->addAction(QStringLiteral("inactive"));
    m_inactive->setObjectName(QStringLiteral("inactive"));
    // Without this a click would not toggle the action.
    m_inactive->setCheckable(true);
    layout()->setMenuBar(m_ctb);
    load();
}

bool frmStudents::showsInactive() const
{
    return m_inactive->isChecked();
}

// Changes the check mark alone; inactiveShown follows when ShowHide runs, so a test can tell a
// mark that was set from one that was applied.
void frmStudents::setShowsInactive(bool shown)
{
    m_inactive->setChecked(shown);
}

void frmStudents::ShowHide()
{
    inactiveShown = m_inactive->isChecked();
    calls << QStringLiteral("ShowHide");
}

frmMonth::frmMonth(QWidget* parent) : LayoutKind(parent), m_vmonth(new QDateEdit(this))
{
    WindowKinds::mark(this, MonthKind);
    m_vmonth->setObjectName(QStringLiteral("vmonth"));
    layout()->addWidget(m_vmonth);
    load();
}

// showSaved("a", "d", day, "c") logs setart:a, setdojang:d, newtimes, setclass:c; the month is set
// without an entry.
void frmMonth::setclass(const QString& key)
{
    m_class = key;
    calls << QStringLiteral("setclass:") + key;
}

void frmMonth::newtimes()
{
    calls << QStringLiteral("newtimes");
}

} // namespace layouttest
