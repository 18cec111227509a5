/*
 * Builds the options dialog from five pages and carries their values between the screen and the
 * database. The constructor fills m_pages in the order of the Tab values, connects each page's
 * changed signal and ends in Form_Load(). An edit goes through setchanged(), which sets Apply and
 * OK by what the pages answer to notReady(). OK and Apply both lead to saveall(), which runs
 * checks(), then write(), then refreshProgram(). As saveall() returns nothing, m_changed carries
 * its outcome and m_applied remembers it for a later OK.
 */
#include "settings/ui/frmOptions.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/ui/AfterSave.h"
#include "core/ui/EventGuard.h"
#include "core/ui/HTMLHelp.h"
#include "core/ui/NotAvailable.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/RoutinesBroadcasts.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "core/ui/help.h"
#include "devices/cTessory.h"
#include "devices/ui/dlgquerytessory.h"
#include "lists/IconTheme.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Transaction.h"
#include "settings/ui/GeneralPage.h"
#include "settings/ui/GraphicsPage.h"
#include "settings/ui/MemberNumbersPage.h"
#include "settings/ui/PeripheralsPage.h"
#include "settings/ui/StylesBox.h"
#include "settings/ui/TaxesPage.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Handed to allowCommand() as the reason Apply is off, after loading and again after a complete
// save.
const QString kUnchanged = QStringLiteral("Nothing has been changed.");

// The ampersand in a caption marks the shortcut letter. The key becomes the tab's data and, in
// lower case, the section of the help page.
struct TabInfo
{
    const char* caption;
    const char* key;
    const char* icon;
};
// The rows must stand in the order of the Tab values, because the constructor and helpTopic()
// index them by tab number. A missing row would still compile and leave null strings for the last
// tab.
constexpr std::array<TabInfo, frmOptions::TabCount> kTabs{{
    {"&General", "General", "options"},
    {"&Member Numbers", "Numbers", "a2z"},
    {"Graphics", "Graphics", "picempty"},
    {"&Peripherals", "Peripherals", "toolbox"},
    {"&Taxes", "Taxes", "money"},
}};
} // namespace

frmOptions::frmOptions(QWidget* parent) : frmOptions(Pages{}, parent) {}

// General and Numbers are made here in any case, since the dialog needs their own types for arts
// and showexample(). The other three are reached only through OptionsPage, so a caller may pass
// its own.
frmOptions::frmOptions(Pages pages, QWidget* parent) : QDialog(parent), RecordFrame(this, lcUi())
{
    WindowKinds::mark(this, OptionsKind);
    setWindowTitle(QStringLiteral("Options"));
    m_general = new GeneralPage;
    m_numbers = new MemberNumbersPage;
    // The pages start without a parent. addTab() below hands them to the tab widget, so they are
    // deleted along with the dialog.
    m_pages = {m_general, m_numbers, pages.graphics ? pages.graphics : new GraphicsPage,
               pages.peripherals ? pages.peripherals
                                 : new PeripheralsPage(&dlgquerytessory::chooseDevice),
               pages.taxes ? pages.taxes : new TaxesPage};

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    for (int i = 0; i < TabCount; ++i) {
        tabs->addTab(m_pages[i], IconTheme::icon(QLatin1String(kTabs[i].icon)),
                     QLatin1String(kTabs[i].caption));
        tabs->tabBar()->setTabData(i, QLatin1String(kTabs[i].key));
        // Loading fills the same controls a user edits, so signals that arrive while m_loading is
        // set must not mark the dialog changed.
        connect(m_pages[i], &OptionsPage::changed, this, [this] {
            if (!m_loading)
                setchanged();
        });
    }

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdApply = new QPushButton(QStringLiteral("Apply"), this);
    cmdApply->setObjectName(QStringLiteral("cmdApply"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Press F1 for Help"), this));
    bottom->addStretch();
    bottom->addWidget(cmdOK);
    bottom->addWidget(cmdCancel);
    bottom->addWidget(cmdApply);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addLayout(bottom);

    connect(cmdOK, &QPushButton::clicked, this,
            EventGuard::guarded(this, &frmOptions::cmdOK_Click));
    connect(cmdApply, &QPushButton::clicked, this,
            EventGuard::guarded(this, &frmOptions::cmdApply_Click));
    connect(cmdCancel, &QPushButton::clicked, this, &frmOptions::cmdCancel_Click);

    // The size has to be set before Form_Load(), which centres the window by its width and height.
    resize(760, 480);
    Form_Load();
}

void frmOptions::updateart(const QString& artKey, const QString& artName)
{
    m_general->arts->updateart(artKey, artName);
}

// Loads the pages, then puts the dialog in its unchanged state, centred and on the General tab.
void frmOptions::Form_Load()
{
    m_loading = true;
    // Lowers m_loading on leaving the function by any way, an exception from a page's load()
    // included. Left up, it would make the dialog ignore later edits.
    struct Done
    {
        bool& loading;
        ~Done() { loading = false; }
    } done{m_loading};
    m_numbers->load();
    m_general->load();
    for (Tab tab : {Peripherals, Graphics, Taxes})
        m_pages[tab]->load();
    // Comes after the loads, so that the example is worked out from loaded values.
    m_numbers->showexample();
    m_changed = false;
    // Nothing to apply yet; OK saves and closes as it stands.
    Routines::allowCommand(*cmdOK, {});
    Routines::allowCommand(*cmdApply, kUnchanged);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The available area leaves out task bars and may not start at zero. With an area of 1920
        // by 1040 at 0,0 and a window of 760 by 480, the window goes to 580,280.
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    selectTab(General);
}

// The first page with a reason wins, in tab order, so the user is told one thing at a time.
QString frmOptions::notReady() const
{
    for (const OptionsPage* page : m_pages) {
        if (QString whyNot = page->notReady(); !whyNot.isEmpty())
            return whyNot;
    }
    return {};
}

// Also called by write() after a rollback. Lowering m_applied makes the next OK save again instead
// of only closing.
void frmOptions::setchanged()
{
    m_changed = true;
    m_applied = false;
    const QString whyNot = notReady();
    Routines::allowCommand(*cmdApply, whyNot);
    Routines::allowCommand(*cmdOK, whyNot);
}

void frmOptions::selectTab(Tab tab)
{
    tabs->setCurrentIndex(tab);
}

// On the Numbers tab this gives "settings.html#numbers". With no current tab the index is -1 and
// the General section is used.
QString frmOptions::helpTopic() const
{
    const int tab = tabs->currentIndex();
    return QStringLiteral("settings.html#") +
           QString::fromLatin1(kTabs[tab < 0 ? 0 : tab].key).toLower();
}

void frmOptions::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        EventGuard::run([&] {
            if (HTMLHelp* h = help::gHelp()) {
                h->setHHTopicURL(helpTopic());
                h->HHDisplayTopicURL(this);
            }
        });
        // F1 counts as handled even when there is no help object, so it does not travel on to the
        // base class.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Each step runs over all the pages before the next step starts. A bad entry on the last tab
// therefore stops the save before the first tab has asked its questions. The first false ends it.
bool frmOptions::checks()
{
    for (OptionsPage::CheckStep step :
         {OptionsPage::CheckStep::Entries, OptionsPage::CheckStep::Questions,
          OptionsPage::CheckStep::Conflicts}) {
        for (OptionsPage* page : m_pages) {
            if (!page->check(step))
                return false;
        }
    }
    return true;
}

bool frmOptions::write()
{
    // Writing "Check for Updates" sets its cache at once; a rollback must take that back too.
    const DBCalls::SettingsCache before = DBCalls::settings();
    // Remembers the page being saved, so that the message after a failure can name its tab.
    int tab = 0;
    try {
        Db::Transaction tx(DBCalls::gConn());
        for (Tab order : {Numbers, General, Peripherals, Graphics, Taxes}) {
            tab = order;
            m_pages[order]->save();
        }
        tx.commit();
    } catch (const talvora::Error& e) {
        // By the time a handler runs, tx has been destroyed, so rolledBack() is called on the
        // pages with the transaction already over.
        if (dynamic_cast<const Db::RecordElsewhereError*>(&e)) {
            // Trying again would fail again: the page shows what is stored now.
            DBCalls::settings() = before;
            for (OptionsPage* page : m_pages)
                page->rolledBack();
            setchanged();
            qCInfo(lcUi).noquote() << "options not saved:" << e.message();
            Dialogs::inform(QStringLiteral("Changed Elsewhere"),
                            e.message() + QStringLiteral("\n\nNothing has been changed."),
                            Dialogs::Icon::Warning);
            return false;
        }
        DBCalls::settings() = before;
        for (OptionsPage* page : m_pages)
            page->rolledBack();
        setchanged(); // what is in the dialog is still to be saved, so OK must not close it
        // "&Member Numbers" is told as "Member Numbers".
        const QString where = tabs->tabText(tab).remove(QLatin1Char('&'));
        qCWarning(lcUi).noquote() << "options not saved: writing the" << where
                                  << "settings failed:" << e.message();
        Dialogs::inform(QStringLiteral("Options"),
                        QStringLiteral("The settings could not be saved: writing the %1 settings "
                                       "failed (%2).\n\nNothing has been changed. Your changes are "
                                       "still in the dialog: try again, or press Cancel.")
                            .arg(where, e.message()),
                        Dialogs::Icon::Critical);
        return false;
    }
    return true;
}

// When checks() or write() stops it, the refresh is left out and m_changed is not cleared.
void frmOptions::saveall()
{
    if (!checks() || !write())
        return;
    refreshProgram();
}

// Saved is saved: what fails from here on is told as such and passed over.
void frmOptions::refreshProgram()
{
    // Runs one piece of the refresh by itself. The unread text names that piece in the message if
    // it fails.
    const auto step = [](const char* unread, const std::function<void()>& work) {
        AfterSave::refresh(lcUi(),
                           {.title = QStringLiteral("Options Saved"),
                            .saved = QStringLiteral("The options were saved"),
                            .unread = QString::fromLatin1(unread),
                            .then = QStringLiteral("Close the options and open them again to see "
                                                   "them as stored.")},
                           work);
    };
    for (OptionsPage* page : m_pages)
        step("the settings as stored", [page] { page->saved(); });
    step("the cash drawer's settings", [] {
        // The hook may be unset, and then there is nothing to load.
        if (const auto& load = StartupHooks::hooks().loadCashDrawer)
            load();
    });
    step("the arts of the open windows", [] { Routines::updateartall(); });
    step("the open lists", [] { Routines::reloadall(); });
    step("the scan servers' settings, to connect to them again",
         [] { cTessory::shared().connect2Tessory(); });
    // Cleared last: m_loading is down here, so a page that signals a change while it takes over
    // the stored values would have set the flag again.
    m_changed = false;
}

RecordFrame::CloseQuestion frmOptions::closeQuestion() const
{
    return {.title = QStringLiteral("Save Changes?"),
            .text = saveChangesTo(QStringLiteral("the options?")),
            .icon = Dialogs::Icon::Question};
}

// Readiness is asked only when something was changed, so an untouched dialog is not held open by
// it.
bool frmOptions::saveRecord()
{
    if (const QString whyNot = m_changed ? notReady() : QString(); !whyNot.isEmpty()) {
        Dialogs::inform(QStringLiteral("Options"),
                        QStringLiteral("The settings were not saved: %1 The dialog stays open "
                                       "with your changes.")
                            .arg(whyNot),
                        Dialogs::Icon::Warning);
        return false;
    }
    saveall();
    // refreshProgram() clears the flag at the end of a complete save, while a rolled back write()
    // raises it even if nothing had been edited.
    if (m_changed)
        return false;
    rebuildItemTree();
    return true;
}

void frmOptions::rebuildItemTree()
{
    WindowFactory::broadcastPastErrors<ItemTreeListener>(
        lcUi(), "rebuilding the item library after the options",
        [](ItemTreeListener& library) { library.updatehierarchy(); });
}

void frmOptions::cmdOK_Click()
{
    // Apply has already saved, but it does not rebuild the item tree, so that is made up for here
    // before closing.
    if (m_applied)
        rebuildItemTree();
    else if (!saveRecord())
        return;
    closeWithoutAsking(true);
}

// Unlike OK it calls saveall() directly, without the item tree. A save that stopped leaves
// m_changed set, so m_applied stays false and Apply stays enabled for another try.
void frmOptions::cmdApply_Click()
{
    saveall();
    m_applied = !m_changed;
    Routines::allowCommand(*cmdApply, m_applied ? kUnchanged : QString());
    // OK stays: after a complete save it closes the dialog on what was applied.
    Routines::allowCommand(*cmdOK, {});
}

void frmOptions::cmdCancel_Click()
{
    close();
}
