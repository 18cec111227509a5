// Every main list window, the large record windows and the editors with lists, opened as the
// program opens them (its windows registered as at start-up, the menu bar's commands and the
// openers) on a 1280×720 and a 1920×1080 screen: each ends inside the screen's free area, no
// column caption is cut, the lists shown cut no value, and no name shows twice in a row; the
// Generate Report window shows its condition rows whole.
// The screen is the offscreen platform's, set when a process starts: each size runs in a child.
#include "billing/ui/dlgContract.h"
#include "billing/ui/dlgcontracttype.h"
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/RoutinesUser.h"
#include "core/ui/ArtEditor.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/ScreenFit.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/ui/MainListFrame.h"
#include "menus/ui/menusDispatch.h"
#include "platform/base/Clock.h"
#include "platform/db/DateSerial.h"
#include "platform/grid/ui/GridHeader.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/PopupMenu.h"
#include "platform/querypanel/ui/QueryPanel.h"
#include "reports/QueryModelInstall.h"
#include "reports/cReportTables.h"
#include "reports/ui/frmReport.h"
#include "tests/app/ProgramMenus.h"
#include "tests/support/ChildTest.h"
#include "tests/support/ContractSchoolTest.h"
#include "tests/support/ProgramWindows.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <optional>

namespace {

// The captions a window's lists show cut, the lists on its other tab pages included: a list of
// the program draws a caption, a shorter text it offers, or the caption cut off with an
// ellipsis; any other header needs its caption's text and the header's margins.
QStringList cutCaptions(const QWidget& window)
{
    QStringList cut;
    for (const QHeaderView* header : window.findChildren<QHeaderView*>()) {
        if (header->orientation() != Qt::Horizontal || header->isHidden() || !header->model())
            continue;
        const auto* drawn = qobject_cast<const GridHeader*>(header);
        const int margins =
            2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int s = 0; s < header->count(); ++s) {
            if (header->isSectionHidden(s) || header->sectionSize(s) == 0)
                continue;
            const QString caption =
                header->model()->headerData(s, Qt::Horizontal).toString().trimmed();
            if (caption.isEmpty())
                continue;
            const bool whole = drawn
                                   ? !drawn->shownText(s).endsWith(QChar(0x2026))
                                   : header->sectionSize(s) >=
                                         header->fontMetrics().horizontalAdvance(caption) + margins;
            if (!whole)
                cut << QStringLiteral("%1: \"%2\" in %3 px")
                           .arg(header->parentWidget()->objectName(), caption)
                           .arg(header->sectionSize(s));
        }
    }
    return cut;
}

// The captions of a list's shown columns that end past the list's right edge, out of sight
// until the user scrolls.
QStringList pastTheEdge(const GridView& list)
{
    QStringList past;
    const QHeaderView* header = list.header();
    for (int s = 0; s < header->count(); ++s) {
        if (header->isSectionHidden(s) || header->sectionSize(s) == 0)
            continue;
        if (header->sectionViewportPosition(s) + header->sectionSize(s) >
            header->viewport()->width())
            past << header->model()->headerData(s, Qt::Horizontal).toString();
    }
    return past;
}

// The values of a window's lists that their columns show cut, and the rows whose tree column
// repeats what a column beside it shows.
QStringList cutOrRepeatedValues(const QWidget& window)
{
    QStringList found;
    for (GridView* list : window.findChildren<GridView*>()) {
        if (!list->isVisible())
            continue;
        const Grid& g = list->grid();
        const QHeaderView* header = list->header();
        for (int i = 0; i < g.topRowCount(); ++i) {
            const int row = g.topRow(i);
            if (!g.isRowShown(row))
                continue;
            QString tree;
            for (int c = 0; c < header->count(); ++c) {
                if (header->isSectionHidden(c) || header->sectionSize(c) <= list->indentation())
                    continue;
                const Grid::CellView cell = g.cellView(row, c);
                if (cell.text.isEmpty() || cell.look.editKind == GridEditSettings::CheckBox)
                    continue;
                int room = header->sectionSize(c) - 6 - (cell.picture.isNull() ? 0 : 19);
                if (c == 0)
                    room -= list->indentation();
                const bool whole =
                    QFontMetrics(cell.look.fontOver(list->font())).horizontalAdvance(cell.text) <=
                    room;
                // The tree column holds the row's own text, which a list may leave unshown.
                if (c == 0)
                    tree = whole ? cell.text : QString();
                else if (!whole)
                    found << QStringLiteral("%1: \"%2\" cut").arg(list->objectName(), cell.text);
                if (c > 0 && cell.text == tree)
                    found << QStringLiteral("%1: \"%2\" twice").arg(list->objectName(), cell.text);
            }
        }
    }
    return found;
}

// The rows of the window's one-column lists (the events, the venues) that their column cuts.
QStringList cutSingleColumnValues(const QWidget& window)
{
    QStringList cut;
    for (GridView* list : window.findChildren<GridView*>()) {
        Grid& g = list->grid();
        if (!list->isVisible() || g.topLevel().columnCount() != 1)
            continue;
        const int room = list->header()->sectionSize(0) - 6 - list->indentation();
        for (int row = 0; row < g.rowCount(); ++row) {
            const Grid::CellView cell = g.cellView(row, 0);
            if (QFontMetrics(cell.look.fontOver(list->font())).horizontalAdvance(cell.text) > room)
                cut << QStringLiteral("%1: \"%2\" cut").arg(list->objectName(), cell.text);
        }
    }
    return cut;
}

// The tab captions of a window's tab bars shown cut short, or out of the bar's sight.
QStringList cutTabs(const QWidget& window)
{
    QStringList cut;
    for (const QTabBar* bar : window.findChildren<QTabBar*>()) {
        if (!bar->isVisible())
            continue;
        const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
        for (int t = 0; t < bar->count(); ++t) {
            const QRect tab = bar->tabRect(t);
            const QString text = bar->tabText(t).remove(QLatin1Char('&'));
            const int needed = bar->fontMetrics().horizontalAdvance(text) + space +
                               (bar->tabIcon(t).isNull() ? 0 : bar->iconSize().width() + 4);
            if (tab.width() < needed || tab.right() >= bar->width())
                cut << QStringLiteral("\"%1\" in %2 px").arg(bar->tabText(t)).arg(tab.width());
        }
    }
    return cut;
}

// The calendars of a window that show less than their month: the rows of weeks they hold
// that end below their view.
QStringList cutCalendars(const QWidget& window)
{
    QStringList cut;
    for (const QCalendarWidget* calendar : window.findChildren<QCalendarWidget*>()) {
        const auto* days = calendar->findChild<QTableView*>();
        if (!calendar->isVisible() || !days)
            continue;
        const QHeaderView& rows = *days->verticalHeader();
        const int last = rows.count() - 1;
        if (last >= 0 && rows.sectionViewportPosition(last) + rows.sectionSize(last) >
                             days->viewport()->height())
            cut << QStringLiteral("%1: weeks in %2 px")
                       .arg(calendar->objectName())
                       .arg(days->viewport()->height());
    }
    return cut;
}

// The toolbars of a window whose tools a wider part pushed out of sight, behind the bar's
// extension button.
QStringList crowdedToolbars(const QWidget& window)
{
    QStringList crowded;
    for (const QToolBar* bar : window.findChildren<QToolBar*>()) {
        if (!bar->isVisible())
            continue;
        for (const QToolButton* more : bar->findChildren<QToolButton*>()) {
            if (more->objectName() == QLatin1String("qt_toolbar_ext_button") && more->isVisible())
                crowded << bar->objectName();
        }
    }
    return crowded;
}

// The parts of a list's row widgets (a query panel's conditions) shown cut: a picker or a button
// narrower than its text, or any part ending past the list's view, out of sight behind its scroll
// bar or edge.
QStringList cutRowParts(QTreeWidget& list)
{
    QStringList cut;
    const QRect view = list.viewport()->rect();
    for (QTreeWidgetItemIterator it(&list); *it; ++it) {
        const QWidget* row = list.itemWidget(*it, 0);
        if (!row)
            continue;
        for (const QWidget* part : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!part->isVisible())
                continue;
            QString text = QString::fromLatin1(part->metaObject()->className());
            bool whole = true;
            if (const auto* combo = qobject_cast<const QComboBox*>(part)) {
                text = combo->currentText();
                QStyleOptionComboBox option;
                option.initFrom(combo);
                option.editable = combo->isEditable();
                option.currentText = text;
                const QRect field = combo->style()->subControlRect(
                    QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
                whole = field.width() >= combo->fontMetrics().horizontalAdvance(text);
            } else if (const auto* button = qobject_cast<const QPushButton*>(part)) {
                text = button->text();
                const int margin =
                    button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
                whole = button->width() >= button->fontMetrics().horizontalAdvance(text) + margin;
            }
            if (!whole)
                cut << QStringLiteral("\"%1\" in %2 px").arg(text).arg(part->width());
            const QPoint at = part->mapTo(list.viewport(), QPoint(0, 0));
            if (at.x() < view.left() || at.x() + part->width() - 1 > view.right())
                cut << QStringLiteral("\"%1\" past the view").arg(text);
        }
    }
    return cut;
}

// Brings the page of the last window of a kind with that tab caption to the front.
void showTab(const WindowKindBase& kind, const char* caption)
{
    for (QTabBar* tabs : WindowFactory::loadedOfKind(kind).last()->findChildren<QTabBar*>())
        for (int t = 0; t < tabs->count(); ++t)
            if (tabs->tabText(t).remove(QLatin1Char('&')) == QLatin1String(caption))
                tabs->setCurrentIndex(t);
}

using ProgramMenus::browser;
using ProgramMenus::choose;
using ProgramMenus::listOf;

} // namespace

class WindowsOnScreenChild : public ContractSchoolTest
{
protected:
    void SetUp() override
    {
        ContractSchoolTest::SetUp();
        if (ChildTest::screenSize().isEmpty())
            GTEST_SKIP() << "runs only as a child of WindowsOnTheScreen, on a screen of its size";
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), ChildTest::screenSize());
        m_registered = true;

        school();
        locationsAndArt();
        // A supplier with a sent order, an item and a member's order: the lists show values.
        db().execNative("INSERT INTO [External Suppliers] (db, k, name, active) VALUES "
                        "('HQ', 'HQ.sup', 'Kwon Martial Arts Supply', 1)");
        db().execNative("INSERT INTO [purch order] (db, k, [ordered from], PO, [order date], "
                        "locationk) VALUES ('HQ', 'HQ.po', 'HQ.sup', '1001', 46371, 'HQ.loc')");
        db().execNative("INSERT INTO [item types] (db, k, name, isstock, [default buy], "
                        "[default sell]) VALUES ('HQ', 'HQ.gloves', 'Sparring Gloves', 1, 20, 35)");
        db().execNative("INSERT INTO [PO - Items] (db, k, [order], [item type], description, "
                        "[count], buy) VALUES ('HQ', 'HQ.pol', 'HQ.po', 'HQ.gloves', "
                        "'Sparring Gloves', 12, 20)");
        db().execNative("INSERT INTO [order] (db, k, [membership number], [order date]) VALUES "
                        "('HQ', 'HQ.o1', ?, 46371)",
                        {school().ben});
        db().execNative("INSERT INTO [order items] (db, k, [order], [item type], buy, "
                        "description) VALUES ('HQ', 'HQ.oi1', 'HQ.o1', 'HQ.gloves', 35, "
                        "'Sparring Gloves, size M')");
        // A family discount as New Discount Family makes it, and a grading event today with a
        // member entered, on which the events window opens.
        db().execNative("INSERT INTO [Fee Discounts] (db, k, description) VALUES ('HQ', 'HQ.fd', "
                        "'New Discount Family')");
        db().execNative("INSERT INTO [Discount rows] (db, k, feediscount, [member number], "
                        "subtract) VALUES ('HQ', 'HQ.fd1', 'HQ.fd', 1, 0)");
        const double today = Db::toSerial(Clock::today()) + 0.75;
        db().execNative(
            "INSERT INTO [grading calendar] (db, k, Description, Venue, [date and "
            "time], duration) VALUES ('HQ', 'HQ.ge', 'December Grading', 'Main Hall', "
            "?, 90), ('HQ', 'HQ.ge2', 'December Grading', 'Riverside Sports and Leisure Centre', "
            "?, 90)",
            {today, today + 0.1});
        db().execNative("INSERT INTO gradings (db, k, [membership number], artk, grading, [when]) "
                        "VALUES ('HQ', 'HQ.gr', ?, 'HQ.karate', 'HQ.ge', ?)",
                        {school().ben, today});
        // An entrant of ordinary long names, with a belt held and one to be given at a venue.
        const QString christopher =
            member(QStringLiteral("Christopher"), QStringLiteral("Montgomery-Smith"),
                   QStringLiteral("HQ.far"));
        db().execNative("INSERT INTO belts (db, k, art, level, description) VALUES "
                        "('HQ', 'HQ.orange', 'HQ.karate', 4, 'Orange Stripe Belt'), "
                        "('HQ', 'HQ.green', 'HQ.karate', 5, 'Green Stripe Belt')");
        db().execNative("INSERT INTO gradings (db, k, [membership number], artk, grading, [when], "
                        "result) VALUES ('HQ', 'HQ.gr0', ?, 'HQ.karate', NULL, 45000, 'HQ.orange')",
                        {christopher});
        db().execNative("INSERT INTO gradings (db, k, [membership number], artk, grading, [when], "
                        "result, [dojang applied]) VALUES ('HQ', 'HQ.gr2', ?, 'HQ.karate', "
                        "'HQ.ge', ?, 'HQ.green', 'HQ.far')",
                        {christopher, today});
        // A member of the main venue graded with a belt that has no picture: the lists that show
        // a grade show its name.
        grade(school().anna, QStringLiteral("HQ.karate"), QStringLiteral("Yellow Belt"), 2);
        Routines::setUser(QStringLiteral("HQ.1"));
        DataLinks::reloadlists();

        m_windows.emplace();
    }

    void TearDown() override
    {
        if (m_registered) {
            closeOpenWindows();
            m_windows.reset();
        }
        ContractSchoolTest::TearDown();
    }

private:
    bool m_registered = false;
    std::optional<ProgramWindows> m_windows;
};

TEST_F(WindowsOnScreenChild, EachWindowOpensInsideTheScreenWithItsCaptionsWhole)
{
    struct Opening
    {
        const char* what;
        const WindowKindBase* kind;
        std::function<void()> open;
    };
    const auto menu = [](const char* key) { return [key] { choose(browser(), key); }; };
    const auto fromSchedule = [](const char* key) {
        return [key] {
            choose(browser(), "sched");
            choose(listOf(ScheduleKind), key);
        };
    };
    const QString member = school().ben;
    const std::vector<Opening> openings = {
        {"member browser", &MemberListKind, [] { browser(); }},
        {"contracts", &ContractsKind, menu("contracts")},
        {"items", &StockLibraryKind, menu("stock")},
        {"packages", &FeesKind, menu("manfees")},
        {"family discounts", &FeesKind,
         [] {
             choose(browser(), "manfees");
             showTab(FeesKind, "Family Discounts");
         }},
        {"suppliers and purchase orders", &SuppliersKind, menu("suppliers")},
        {"reports", &ReportsKind, menu("reports")},
        {"accounts", &AccountKind, menu("account")},
        {"schedule", &ScheduleKind, menu("sched")},
        {"month", &MonthKind, menu("attend")},
        {"events", &EventKind, menu("event")},
        {"class-time editor", &ClassNameKind, fromSchedule("add")},
        {"holiday editor", &HolidayKind, fromSchedule("addholiday")},
        {"member", &StudentKind, [member] { Routines::openstudent(member, QString()); }},
        {"member's transactions", &StudentKind,
         [member] {
             Routines::openstudent(member, QString());
             showTab(StudentKind, "Transactions");
         }},
        {"purchase orders", &SuppliersKind,
         [] {
             choose(browser(), "suppliers");
             showTab(SuppliersKind, "Purchase Orders");
         }},
        {"transaction", &PaymentKind,
         [] { Routines::openpayment(QString(), nullptr, -1, nullptr, QString()); }},
        {"purchase order", &PurchaseOrderKind,
         [] { Routines::openpurchaseorder(QString(), QString(), nullptr); }},
        {"supplier", &SupplierKind, [] { Routines::opensupplier(QStringLiteral("HQ.sup")); }},
        {"new supplier", &SupplierKind, [] { Routines::opensupplier(QString()); }},
        {"supplier's orders", &SupplierKind,
         [] {
             Routines::opensupplier(QStringLiteral("HQ.sup"));
             showTab(SupplierKind, "Purchase Orders");
         }},
        {"purchase order received", &PurchaseOrderKind,
         [] {
             Routines::openpurchaseorder(QStringLiteral("HQ.po"), QString(), nullptr);
             showTab(PurchaseOrderKind, "Receive");
         }},
        {"item", &StockItemKind, [] { Routines::openstockitem(QString(), QString()); }},
        {"options", &OptionsKind,
         [] {
             WindowFactory::NewWindow options(OptionsKind);
             options.show();
         }},
        {"contract type", &ContractTypeKind,
         [] {
             auto* type = new dlgcontracttype;
             type->setagreement(QStringLiteral("HQ.type1"));
             type->show();
         }},
        {"contract signing", &ContractKind,
         [this] {
             dlgContract& signing = dlgContract::shared();
             signing.newcontract(school().adults);
             signing.show();
         }},
        {"art editor", &StylesKind,
         [] {
             WindowFactory::NewWindow editor(StylesKind);
             editor->setstyle(QStringLiteral("HQ.karate"), false);
             editor.show();
         }},
        {"venue", &DojangKind, [] { Routines::opendojang(QStringLiteral("HQ.loc"), nullptr); }},
    };

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const Opening& opening : openings) {
        SCOPED_TRACE(opening.what);
        ASSERT_NO_THROW(opening.open());
        QCoreApplication::processEvents();
        const QList<QWidget*> open = WindowFactory::loadedOfKind(*opening.kind);
        ASSERT_FALSE(open.isEmpty()) << "no window opened";
        const QWidget* window = open.last();
        EXPECT_TRUE(window->isVisible());
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << "frame at " << frame.x() << "," << frame.y() << ", "
                                          << frame.width() << "x" << frame.height();
        // A window manager puts a title bar above it, which the screen must hold too.
        const int titleBar =
            window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
        EXPECT_LE(frame.height() + titleBar, area.height())
            << frame.height() << " px tall with a title bar of " << titleBar << " px";
        EXPECT_EQ(cutCaptions(*window), QStringList());
        EXPECT_EQ(cutTabs(*window), QStringList());
        EXPECT_EQ(cutOrRepeatedValues(*window), QStringList());
        EXPECT_EQ(cutSingleColumnValues(*window), QStringList());
        EXPECT_EQ(cutCalendars(*window), QStringList());
        // A list window, and a purchase order on each of its pages, shows all the columns of the
        // lists it shows at its first size.
        if (dynamic_cast<const MainListFrame*>(window) || opening.kind == &PurchaseOrderKind) {
            for (const GridView* list : window->findChildren<GridView*>()) {
                if (list->isVisible()) {
                    EXPECT_EQ(pastTheEdge(*list), QStringList())
                        << list->objectName().toStdString();
                }
            }
        }
    }
}

// A venue of a long name listed in the art and location boxes of the list windows' toolbars
// pushes none of their tools out of sight.
TEST_F(WindowsOnScreenChild, ALongVenueNameLeavesEveryToolInSight)
{
    db().execNative("INSERT INTO dojangs (db, k, Dojang) VALUES ('HQ', 'HQ.long', ?)",
                    {QStringLiteral("Wolfeschlegelsteinhausenbergerdorff Hall ").repeated(25)});
    db().execNative("INSERT INTO [Instructor Display] (instructor, dojang) VALUES "
                    "('HQ.1', 'HQ.long')");
    DataLinks::reloadlists();
    const std::vector<std::pair<const char*, const WindowKindBase*>> windows = {
        {"", &MemberListKind}, {"contracts", &ContractsKind}, {"attend", &MonthKind}};
    for (const auto& [key, kind] : windows) {
        SCOPED_TRACE(key);
        if (*key)
            choose(browser(), key);
        else
            browser();
        QCoreApplication::processEvents();
        const QList<QWidget*> open = WindowFactory::loadedOfKind(*kind);
        ASSERT_FALSE(open.isEmpty());
        const QWidget& window = *open.last();
        ASSERT_NE(window.findChild<QComboBox*>(QStringLiteral("cmbdojang")), nullptr);
        EXPECT_EQ(crowdedToolbars(window), QStringList());
    }
}

// A report run with its values asked for opens the Generate Report window at a size that shows
// each condition row whole: the operator "is not null", the values of "is between" and each
// row's Remove in sight, none behind the list's scroll bar.
TEST_F(WindowsOnScreenChild, TheGenerateReportWindowShowsItsConditionRowsWhole)
{
    QueryModelInstall::installIfMissing();
    QueryPanel::QueryPanelWidget panel;
    panel.LoadStructureFromFile(QueryModelInstall::modelPath());
    const auto& fields = panel.model().fields;
    const auto field = [&fields](const char* name) {
        const auto named =
            std::ranges::find(fields, QLatin1String(name), &QueryPanel::QueryField::displayName);
        return named == fields.end() ? 0 : named->id;
    };
    QueryPanel::Query& query = panel.query();
    query.addCondition(field("Member Email"), QStringLiteral("IsNotNull"));
    query.addCondition(field("Member Surname"), QStringLiteral("Between"),
                       {QStringLiteral("Anderson"), QStringLiteral("Montgomery-Smith")});
    query.addResultField(field("Member"));
    panel.BuildQuery();
    const QString key = DBCalls::insertkeyed(
        QStringLiteral("insert into reports (db, name, file, prompt, imported) values "
                       "(?, 'Members by surname', '', 1, 0)"),
        {DBCalls::gDB()}, QStringLiteral("reports"), true);
    {
        cReportTables tables;
        tables.setReportk(key);
        int index = -1;
        tables.queryUpdate(index, "-", "Members", panel.SQL(), panel.SaveQueryToString());
        tables.commit(true);
    }
    cReportTables extracts;
    extracts.setReportk(key);
    extracts.queryLoad();
    QString file;
    QVariant email;
    bool shown = false;
    QTimer::singleShot(0, [&] {
        if (auto* prompt = qobject_cast<frmReport*>(QApplication::activeModalWidget())) {
            shown = true;
            QCoreApplication::sendPostedEvents();
            EXPECT_EQ(prompt->windowTitle(), QStringLiteral("Generate Report: Members by surname"));
            QTreeWidget& rows = *prompt->qpanel->tree();
            EXPECT_EQ(rows.topLevelItem(0)->childCount(), 2);
            EXPECT_EQ(cutRowParts(rows), QStringList());
            const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
            EXPECT_TRUE(area.contains(prompt->frameGeometry()));
        }
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    frmReport::promptForRun(nullptr, key, QStringLiteral("Members by surname"), extracts, file,
                            email);
    EXPECT_TRUE(shown) << "no prompt came up";
}

TEST(WindowsOnTheScreen, EachWindowFitsAScreenOf1280x720And1920x1080)
{
    for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        const ChildTest::Outcome child =
            ChildTest::run(QStringLiteral("WindowsOnScreenChild.*"), ChildTest::onScreen(size));
        EXPECT_TRUE(child.ended) << child.output;
        EXPECT_EQ(child.exitCode, 0) << child.output;
        EXPECT_NE(child.output.find("[  PASSED  ] 3 tests"), std::string::npos) << child.output;
    }
}
