#include "schedule/ui/frmMonth.h"

#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/Dialogs.h"
#include "core/ui/ComboItems.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/EventGuard.h"
#include "core/ui/WindowKinds.h"
#include "lists/IconTheme.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/appIcon.h"
#include "lists/ui/mLocaleControls.h"
#include "members/ui/frmstudentpopup.h"
#include "menus/ui/menusBar.h"
#include "menus/ui/menusClass.h"
#include "menus/ui/menusDispatch.h"
#include "menus/ui/menusStudent.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Connection.h"
#include "platform/db/JetFormat.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"
#include "schedule/AttendMatrix.h"
#include "schedule/MonthLessons.h"
#include "schedule/ui/MonthColumns.h"
#include "schedule/ui/MonthRows.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolBar>

namespace {

// The combo of the month's classes; opening it while it is empty is worth a word to the user.
class ClassCombo : public QComboBox
{
public:
    ClassCombo(QWidget* parent, std::function<void()> openedEmpty)
        : QComboBox(parent), m_openedEmpty(std::move(openedEmpty))
    {}

    void showPopup() override
    {
        if (count() < 1) {
            m_openedEmpty();
            return;
        }
        QComboBox::showPopup();
    }

private:
    std::function<void()> m_openedEmpty;
};

QString studentsText(int count, const char* what)
{
    return count == 1 ? QStringLiteral("1 student this ") + QLatin1String(what) + QLatin1Char(' ')
                      : QString::number(count) + QStringLiteral(" students this ") +
                            QLatin1String(what) + QLatin1Char(' ');
}

} // namespace

frmMonth::frmMonth(QWidget* parent)
    : MainListFrame(MonthKind, lcUi(),
                    {.listName = QStringLiteral("tlstMonth"),
                     .size = {760, 480},
                     .panels = {QStringLiteral("sbPanel1"), QStringLiteral("sbPanel2"),
                                QStringLiteral("sbPanel3"), QStringLiteral("keyboard")},
                     .artAndLocation = true},
                    parent)
{
    WindowKinds::mark(this, MonthKind);
    Form_Load();
}

void frmMonth::Form_Load()
{
    // A step that fails is reported and loading goes on with the next.
    const auto step = [](const std::function<void()>& work) { EventGuard::run(lcUi(), work); };
    appIcon::setWindowIcon(this, QStringLiteral("fist"));
    step([this] { setupToolbars(); });
    step([this] { mLocale::applyDateLocaleTo(this); });
    panel(1)->setText(QStringLiteral("0 students this month "));
    panel(2)->setText(QStringLiteral("0 students this lesson "));
    panel(3)->setText(QStringLiteral("Payments"));

    m_tmrUpdateMonth = new QTimer(this);
    m_tmrUpdateMonth->setObjectName(QStringLiteral("tmrUpdateMonth"));
    m_tmrUpdateMonth->setInterval(500);
    connect(m_tmrUpdateMonth, &QTimer::timeout, this,
            EventGuard::guarded(this, &frmMonth::tmrUpdateMonth_Timer));

    {
        GridRedrawOff redraw(grid());
        m_storedClass.clear();
        m_storedArt.clear();
        m_keybuffer.clear();
    }
    step([this] { DataLinks::fillartcombo(cmbArt()); });
    step([this] { DataLinks::filldojangcombo(cmbdojang()); });
    m_loading = false;
    step([this] { refillclasses(m_cmbclasses); });

    // The window reads every character typed on it first, whichever control has the focus.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    step([this] { wirePointer(); });
    // A greyed cell (a cancelled lesson, a tag day, the non-member row) takes no tick.
    connect(list(), &GridView::checkToggling, this,
            [this](int row, int column, Qt::CheckState, bool* cancel) {
                *cancel = row >= 0 && grid().cell(row, column).check() == Qt::PartiallyChecked;
            });
}

void frmMonth::setupToolbars()
{
    menus::buildMenuBar(menus::MonthBar, menubar(), this);
    showMenuBar();
    menus::setupStudentMenu(m_pop, this, this);
    menus::setupClassMenu(m_popclass, this);
    connect(&m_pop, &PopupMenu::initPopupMenu, this, [this](int index) {
        EventGuard::run(lcUi(), [&] {
            if (menus::menuInitPopup(m_pop, index, this, &grid()) ==
                QLatin1String("mnuStudentsTOP"))
                enablestudentitems(m_pop);
        });
    });

    m_cmbclasses = new ClassCombo(
        ctb(), [this] { EventGuard::run(lcUi(), [this] { cmbclasses_OpenEmpty(); }); });
    m_cmbclasses->setObjectName(QStringLiteral("cmbclasses"));
    m_cmbclasses->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ctb()->addWidget(m_cmbclasses);

    m_vmonth = new QDateEdit(ctb());
    m_vmonth->setObjectName(QStringLiteral("vmonth"));
    m_vmonth->setCalendarPopup(true);
    m_vmonth->setDate(Clock::today());
    ctb()->addWidget(m_vmonth);
    m_prevmonth = addTool(QStringLiteral("prevmonth"), QStringLiteral("prevmonth"),
                          QStringLiteral("Previous Month"), false);
    m_nextmonth = addTool(QStringLiteral("nextmonth"), QStringLiteral("nextmonth"),
                          QStringLiteral("Next Month"), false);
    ctb()->addSeparator();
    m_inactive = addTool(QStringLiteral("inactive"), QStringLiteral("showhidden"),
                         QStringLiteral("Show Inactive Students"), true);
    m_collapse = addTool(QStringLiteral("collapse"), QStringLiteral("collapse"),
                         QStringLiteral("Collapse all"), false);
    // The calendar's popup tells when it drops down and closes up.
    m_calendarPopup = m_vmonth->calendarWidget()->window();
    m_calendarPopup->installEventFilter(this);

    connect(cmbArt(), &QComboBox::currentIndexChanged, this,
            EventGuard::guarded(this, &frmMonth::cmbArt_Change));
    connect(cmbdojang(), &QComboBox::currentIndexChanged, this,
            EventGuard::guarded(this, &frmMonth::cmbdojang_Click));
    connect(m_cmbclasses, &QComboBox::activated, this,
            EventGuard::guarded(this, &frmMonth::cmbclasses_Click));
    connect(m_vmonth, &QDateEdit::dateChanged, this,
            EventGuard::guarded(this, &frmMonth::vmonth_Change));
}

bool frmMonth::eventFilter(QObject* watched, QEvent* event)
{
    if (m_tips && watched == list()->header()->viewport())
        return headerEvent(event) || MainListFrame::eventFilter(watched, event);
    // Ctrl over the grid shows the member's photo.
    if (event->type() == QEvent::KeyPress && watched == list() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Control)
        EventGuard::run(lcUi(), [&] {
            frmstudentpopup::showstudent(&grid(), this,
                                         static_cast<QKeyEvent*>(event)->modifiers());
        });
    // The calendar's popup keeps its own keys.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        bool taken = false;
        EventGuard::run(lcUi(), [&] { taken = Form_KeyPress(*static_cast<QKeyEvent*>(event)); });
        if (taken)
            return true;
    } else if (event->type() == QEvent::KeyRelease && watched == list() &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        EventGuard::run(lcUi(), [this] { removeselected(); });
    }
    if (watched == m_calendarPopup) {
        if (event->type() == QEvent::Show)
            EventGuard::run(lcUi(), [this] { vmonth_DropDown(); });
        else if (event->type() == QEvent::Hide)
            EventGuard::run(lcUi(), [this] { vmonth_CloseUp(); });
    }
    return MainListFrame::eventFilter(watched, event);
}

// --- What others ask --------------------------------------------------------------------------

void frmMonth::setart(const QString& artKey)
{
    chooseArt(artKey);
}

void frmMonth::setdojang(const QString& locationKey)
{
    chooseLocation(locationKey);
}

void frmMonth::setclass(const QString& classKey)
{
    {
        const QSignalBlocker quiet(m_cmbclasses);
        ComboItems::selectKey(m_cmbclasses, classKey);
    }
    vmonth_Change();
}

QString frmMonth::selectedart() const
{
    return artKey();
}

QString frmMonth::selecteddojang() const
{
    return locationKey();
}

QString frmMonth::selectedclass() const
{
    return ComboItems::currentKey(m_cmbclasses);
}

QDate frmMonth::month() const
{
    return m_vmonth->date();
}

void frmMonth::setmonth(const QDate& day)
{
    m_vmonth->setDate(day);
}

void frmMonth::updateart()
{
    DataLinks::fillartcombo(cmbArt());
    reloadstudents();
}

// --- Filters ------------------------------------------------------------------------------------

void frmMonth::cmbdojang_Click()
{
    if (m_loading)
        return;
    m_storedClass.clear();
    newtimes();
}

void frmMonth::cmbArt_Change()
{
    if (m_loading)
        return;
    reseticon();
    retitle();
    refillclasses(m_cmbclasses);
}

void frmMonth::cmbclasses_Click()
{
    timeclick();
    updatelessoncount();
}

void frmMonth::cmbclasses_OpenEmpty()
{
    if (m_cmbclasses->count() < 1)
        Dialogs::inform(QStringLiteral("No Classes"),
                        QStringLiteral("This style has no scheduled classes"),
                        Dialogs::Icon::Warning);
}

void frmMonth::refillclasses(QComboBox* combo)
{
    const QDate d = m_vmonth->date();
    const QDate next = QDate(d.year(), d.month(), 1).addMonths(1);
    cComboData& classes = DataLinks::gClasses();
    classes.setRecordsource(
        QStringLiteral("SELECT Classes.k, Classes.Description "
                       "FROM ClassTimes INNER JOIN Classes ON ClassTimes.class = Classes.k "
                       "Where classes.deleted Is Null And ClassTimes.deleted Is Null And "
                       "ClassTimes.started < DateSerial(?,?,1) And "
                       "((ClassTimes.cancelled Is Null) Or "
                       "(ClassTimes.cancelled) >= DateSerial(?,?,1)) and "
                       "dojang=? and art=? "
                       "group by Classes.Description,Classes.k "
                       "order by Classes.Description,Classes.k"),
        {next.year(), next.month(), d.year(), d.month(), selecteddojang(), selectedart()});
    const QString remembered = ComboItems::currentKey(combo);
    {
        const QSignalBlocker quiet(combo);
        combo->clear();
        Db::Recordset& rs = classes.Recordset();
        classes.Requery();
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            if (!rs.isNull(QStringLiteral("Description")))
                ComboItems::addItem(combo, rs.text(QStringLiteral("Description")),
                                    rs.text(QStringLiteral("k")));
        }
        combo->setCurrentIndex(-1);
    }
    const bool any = combo->count() > 0;
    list()->setEnabled(any);
    list()->setVisible(any);
    combo->setEnabled(any);
    if (!any) {
        grid().clear();
    } else {
        {
            const QSignalBlocker quiet(combo);
            if (!remembered.isEmpty()) {
                m_storedArt.clear();
                ComboItems::selectKey(combo, remembered);
            }
            if (ComboItems::currentKey(combo).isEmpty()) {
                m_storedArt.clear();
                combo->setCurrentIndex(0);
            }
        }
        if (combo == m_cmbclasses)
            cmbclasses_Click();
    }
    ctb()->update();
}

void frmMonth::newtimes()
{
    if (cmbdojang()->currentIndex() < 0)
        return;
    try {
        const QString kept = selectedclass();
        refillclasses(m_cmbclasses);
        if (m_cmbclasses->count() < 1)
            return;
        // The class shown last, else the one the refill kept, else the first.
        if (ComboItems::indexOfKey(m_cmbclasses, m_storedClass) >= 0) {
            setclass(m_storedClass);
            timeclick();
            return;
        }
        const QString first = ComboItems::key(m_cmbclasses, 0);
        const QString chosen =
            ComboItems::indexOfKey(m_cmbclasses, kept) >= 0 && !kept.isEmpty() ? kept : first;
        if (!chosen.isEmpty()) {
            setclass(chosen);
            m_storedClass = chosen;
        }
    } catch (const talvora::Error& e) {
        qCWarning(lcUi).noquote() << "month window: the classes were not read:" << e.message();
        timeclick();
    }
}

void frmMonth::timeclick()
{
    retitle();
    const QString monthText = m_vmonth->date().toString(QStringLiteral("yyyyMM"));
    const bool changed = selectedclass() != m_storedClass || monthText != m_storedMonth ||
                         selectedart() != m_storedArt;
    if (!changed)
        return;
    m_storedClass = selectedclass();
    m_storedArt = selectedart();
    // A month that cannot be read leaves the window as it is; the log says why.
    EventGuard::runLogged(lcUi(), QStringLiteral("loading the month"), [&] {
        m_storedMonth = monthText;
        loadClassTimes();
        reloadstudents();
    });
}

void frmMonth::retitle()
{
    setWindowTitle(cmbdojang()->currentText() +
                   QLocale().toString(m_vmonth->date(), QStringLiteral(" MMM yyyy (")) +
                   cmbArt()->currentText() + QLatin1Char(':') + m_cmbclasses->currentText() +
                   QLatin1Char(')'));
}

void frmMonth::selectclass(int column, const QString& title)
{
    const int day = title.section(QLatin1Char(' '), 0, 0).toInt();
    const QDate shown = m_vmonth->date();
    const QDate chosen(shown.year(), shown.month(), day);
    if (chosen.isValid())
        setmonth(chosen);
    ListCode::selectMonthCol(grid(), column);
}

// --- The month picker ---------------------------------------------------------------------------

void frmMonth::vmonth_Change()
{
    if (m_droppedDown || m_loading)
        return;
    // A month step is under way: the last of quick steps loads, 500 ms after it.
    if (!m_prevmonth->isEnabled() || !m_nextmonth->isEnabled()) {
        m_tmrUpdateMonth->stop();
        m_tmrUpdateMonth->start();
        return;
    }
    refillclasses(m_cmbclasses);
    gotodate(m_vmonth->date());
}

void frmMonth::vmonth_DropDown()
{
    m_droppedDown = true;
    retitle();
}

void frmMonth::vmonth_CloseUp()
{
    if (!m_droppedDown)
        return;
    m_droppedDown = false;
    vmonth_Change();
}

void frmMonth::tmrUpdateMonth_Timer()
{
    m_prevmonth->setEnabled(false);
    m_nextmonth->setEnabled(false);
    m_tmrUpdateMonth->stop();
    // The buttons come back however the load ends.
    const auto enable = qScopeGuard([this] {
        m_prevmonth->setEnabled(true);
        m_nextmonth->setEnabled(true);
    });
    timeclick();
}

void frmMonth::gotodate(const QDate& day)
{
    timeclick();
    int chosen = 0;
    GridLevel& level = grid().allLevels();
    for (int c = fixedcols; c > 0 && c < level.columnCount(); ++c) {
        const QString caption = level.headerCell(c).text();
        if (caption.contains(QLatin1Char(' ')) &&
            caption.section(QLatin1Char(' '), 0, 0).toInt() == day.day()) {
            chosen = c;
            break;
        }
    }
    ListCode::selectMonthCol(grid(), chosen);
}

// --- Loading ------------------------------------------------------------------------------------

void frmMonth::loadClassTimes()
{
    m_classTimes.clear();
    const QString classKey = selectedclass();
    if (classKey.isEmpty())
        return;
    try {
        m_classTimes = Attendance::monthClassTimes(classKey, m_vmonth->date());
    } catch (const talvora::Error& e) {
        qCWarning(lcUi).noquote() << "month window: no class times read:" << e.message();
        m_classTimes.clear();
    }
}

void frmMonth::reloadstudents()
{
    if (m_storedArt.isEmpty() || m_storedClass.isEmpty() || selecteddojang().isEmpty())
        return;
    m_tmrUpdateMonth->stop();
    GridRedrawOff redraw(grid());
    const QDate shown = m_vmonth->date();
    // A reload of the same month keeps the lesson chosen in it.
    const QString monthText = shown.toString(QStringLiteral("yyyyMM"));
    const int chosen = selectedLessonColumn();
    const QString chosenTag =
        chosen > 0 && m_builtMonth == monthText ? datalist.value(chosen) : QString();
    auto members = Attendance::attendMatrix(shown, selecteddojang(), m_storedArt);
    auto payments = Attendance::monthPayments(shown);
    auto orders = Attendance::monthOrders(shown);
    ListCode::monthlist_fill(grid(), {*members, *payments, *orders}, *this, m_total, m_expanded,
                             m_inactive->isChecked(), studentcount, selectedart(), false);
    m_builtMonth = monthText;
    markLessonExceptions();
    if (!chosenTag.isEmpty()) {
        const int again = int(datalist.indexOf(chosenTag));
        if (again > 0 && again < grid().allLevels().columnCount() &&
            again != selectedLessonColumn())
            ListCode::selectMonthCol(grid(), again);
    }
    showMonthCounts();
    updatelessoncount();
}

void frmMonth::showMonthCounts()
{
    panel(1)->setText(studentsText(studentcount, "month"));
    panel(3)->setText(
        m_total <= Db::Currency()
            ? QStringLiteral("No Payments")
            : Db::jetFormat(m_total.toDouble(), QStringLiteral("Currency")).toString() +
                  QStringLiteral(" Recvd"));
}

void frmMonth::reinitstudents(int)
{
    ListCode::monthlist_init(grid(), *this, m_vmonth->date(), *defaults());
    markLessonExceptions();
}

void frmMonth::markLessonExceptions()
{
    const GridLevel& level = grid().allLevels();
    if (fixedcols < 1 || level.columnCount() <= fixedcols)
        return;
    const Attendance::MonthExceptions found = Attendance::monthExceptions(m_vmonth->date());
    if (found.cancelled.isEmpty() && found.tagged.isEmpty())
        return;
    const int columns = std::min<int>(level.columnCount(), int(datalist.size()));
    for (int c = fixedcols; c < columns; ++c) {
        const QString& tag = datalist.at(c);
        if (tag.isEmpty() || level.column(c).style().tag == ListCode::kSeparatorTag)
            continue;
        const QString day = tag.section(QLatin1Char(' '), 0, 0);
        const QString classTime = tag.mid(day.size() + 2);
        // A tag day is written last: it wins over a cancellation of the same lesson.
        const auto mark = [&](const Attendance::LessonException& e, int kind) {
            cancellations.setIz(c, kind);
            cancellations.setK(c, e.k);
            cancellations.setClassk(c, classTime);
            cancellations.setTitle(c, e.title);
            cancellations.setReason(c, e.reason);
            classenable(c, false);
        };
        const QString lesson = day + QStringLiteral("  ") + classTime.toLower();
        if (const auto it = found.cancelled.constFind(lesson); it != found.cancelled.cend())
            mark(*it, cCancellation::Cancelled);
        if (const auto it = found.tagged.constFind(day); it != found.tagged.cend())
            mark(*it, cCancellation::TagDay);
    }
}

void frmMonth::classenable(int column, bool enabled)
{
    if (enabled) {
        reloadstudents();
        return;
    }
    Grid& g = grid();
    if (column < 1 || column >= g.allLevels().columnCount())
        return;
    g.allLevels().headerCell(column).style().textColour = QColor(160, 160, 160);
    for (int i = 0; i < g.topRowCount(); ++i)
        g.cell(g.topRow(i), column).setCheck(Qt::PartiallyChecked);
    g.touchStyles();
}

void frmMonth::cancelclass(int column, const QString& classTimeKey, const QString& reason,
                           const QDate& day)
{
    const Attendance::CancelledLesson done = Attendance::cancelLesson(classTimeKey, day, reason);
    cancellations.setK(column, done.key);
    cancellations.setIz(column, cCancellation::Cancelled);
    cancellations.setTitle(column, QStringLiteral("Cancelled Class"));
    cancellations.setReason(column, reason);
    if (done.removed > 0)
        reloadstudents();
    {
        GridRedrawOff redraw(grid());
        classenable(column, false);
    }
    if (!done.paidKept.isEmpty())
        Dialogs::inform(QStringLiteral("Paid Charges Kept"),
                        QStringLiteral("The lesson is cancelled, but these charges for it are "
                                       "paid and stay on the members' bills:\n\n%1\n\nTo give "
                                       "the money back, open the member's transaction and use "
                                       "\"Cancel/Return Order\".")
                            .arg(done.paidKept.join(QLatin1Char('\n'))),
                        Dialogs::Icon::Information);
}

void frmMonth::uncancelclass(int column, const QString& cancellationKey)
{
    Attendance::uncancelLesson(cancellationKey);
    cancellations.setK(column, QString());
    classenable(column, true);
}

void frmMonth::setdatalist(int index, const QString& text)
{
    if (index < 0)
        return;
    while (datalist.size() <= index)
        datalist << QString();
    datalist[index] = text;
}

void frmMonth::updatelessoncount(int column, int adjustment)
{
    const int lesson = column != 0 ? column : ListCode::chosenMonthCol(grid());
    if (lesson < 1) {
        panel(2)->setText(studentsText(0, "lesson"));
        return;
    }
    int count = column != 0 ? adjustment : 0;
    const Grid& g = grid();
    if (lesson < g.allLevels().columnCount()) {
        for (int i = 0; i < g.topRowCount(); ++i) {
            if (grid().cell(g.topRow(i), lesson).check() == Qt::Checked)
                ++count;
        }
    }
    panel(2)->setText(studentsText(count, "lesson"));
}

// --- The class times ----------------------------------------------------------------------------

QString frmMonth::getitemk(int i) const
{
    return i >= 0 && i < numtimes() ? m_classTimes[std::size_t(i)].key : QString();
}

QString frmMonth::getitemtime(int i) const
{
    return i >= 0 && i < numtimes()
               ? m_classTimes[std::size_t(i)].start.toString(QStringLiteral("HH:mm:ss"))
               : QString();
}

QTime frmMonth::itemStart(int i) const
{
    return i >= 0 && i < numtimes() ? m_classTimes[std::size_t(i)].start : QTime(0, 0);
}

QString frmMonth::getroomcolor(int i) const
{
    return i >= 0 && i < numtimes() ? QString::number(m_classTimes[std::size_t(i)].roomColour)
                                    : QString();
}

QString frmMonth::getclasscolor(int i) const
{
    return i >= 0 && i < numtimes() ? QString::number(m_classTimes[std::size_t(i)].classColour)
                                    : QString();
}

bool frmMonth::testitem(int i, const QDate& day) const
{
    return i >= 0 && i < numtimes() && m_classTimes[std::size_t(i)].occursOn(day);
}
