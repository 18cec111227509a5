/*
 * Builds a navigation pane with three tabs beside a text browser and fills it from a help book.
 * The constructor loads the book once, and the tree and keyword list are built from it, while
 * search results are fetched on request. Rows carry their page's URL as item data, so the slots
 * read it from the row instead of asking the book again. Public calls first bring the window
 * forward on a tab and then choose a page; both they and the slots end in openPage, which alone
 * sets the browser's source.
 */
#include "core/ui/HelpWindow.h"

#include "core/ui/EventGuard.h"
#include "core/ui/WindowKinds.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Shared by the tree, the keyword list and the search results: the code that fills a row and the
// slot that reads it must use the same role.
constexpr int UrlRole = Qt::UserRole;

// Walks the topics depth first. A null parent makes top-level items; the recursion passes the new
// item, so a topic with two children becomes one row with two beneath it. The tree owns the items
// through these parents, so nothing here deletes them.
void addTopics(const QList<HelpTopic>& topics, QTreeWidget* tree, QTreeWidgetItem* parent)
{
    for (const HelpTopic& topic : topics) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, topic.title);
        item->setData(0, UrlRole, topic.url);
        addTopics(topic.children, tree, item);
    }
}
} // namespace

HelpWindow::HelpWindow(const QString& helpFile, const QString& windowType, QWidget* owner)
    : QWidget(owner, Qt::Window), m_helpFile(helpFile)
{
    WindowKinds::mark(this, HelpKind);
    // Named after its type of help rather than its kind.
    setObjectName(windowType);
    // Closing destroys the window, so a plain pointer kept by a caller dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Talvora Help"));
    resize(820, 560);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabNavigation"));

    m_tvwContents = new QTreeWidget(m_tabs);
    m_tvwContents->setObjectName(QStringLiteral("tvwContents"));
    m_tvwContents->setHeaderHidden(true);
    // Tabs must be added in the order of the Tab enum (contents 0, index 1, search 2), because
    // bringForward passes the enum value as the tab index.
    m_tabs->addTab(m_tvwContents, QStringLiteral("Contents"));

    auto* indexPage = new QWidget(m_tabs);
    m_txtIndex = new QLineEdit(indexPage);
    m_txtIndex->setObjectName(QStringLiteral("txtIndex"));
    m_lstIndex = new QListWidget(indexPage);
    m_lstIndex->setObjectName(QStringLiteral("lstIndex"));
    m_cmdDisplay = new QPushButton(QStringLiteral("&Display"), indexPage);
    m_cmdDisplay->setObjectName(QStringLiteral("cmdDisplay"));
    auto* indexLayout = new QVBoxLayout(indexPage);
    indexLayout->addWidget(new QLabel(QStringLiteral("Type in the keyword to find:"), indexPage));
    indexLayout->addWidget(m_txtIndex);
    indexLayout->addWidget(m_lstIndex);
    indexLayout->addWidget(m_cmdDisplay, 0, Qt::AlignRight);
    m_tabs->addTab(indexPage, QStringLiteral("Index"));

    auto* searchPage = new QWidget(m_tabs);
    m_txtSearch = new QLineEdit(searchPage);
    m_txtSearch->setObjectName(QStringLiteral("txtSearch"));
    m_cmdListTopics = new QPushButton(QStringLiteral("&List Topics"), searchPage);
    m_cmdListTopics->setObjectName(QStringLiteral("cmdListTopics"));
    m_lstTopics = new QListWidget(searchPage);
    m_lstTopics->setObjectName(QStringLiteral("lstTopics"));
    auto* searchLayout = new QVBoxLayout(searchPage);
    searchLayout->addWidget(
        new QLabel(QStringLiteral("Type in the word(s) to search for:"), searchPage));
    searchLayout->addWidget(m_txtSearch);
    searchLayout->addWidget(m_cmdListTopics, 0, Qt::AlignRight);
    searchLayout->addWidget(new QLabel(QStringLiteral("Select topic to display:"), searchPage));
    searchLayout->addWidget(m_lstTopics);
    m_tabs->addTab(searchPage, QStringLiteral("Search"));

    m_brwTopic = new QTextBrowser(this);
    m_brwTopic->setObjectName(QStringLiteral("brwTopic"));
    m_brwTopic->setOpenExternalLinks(false);
    // Links clicked in a page are followed inside this browser; none is handed to the desktop.
    m_brwTopic->setOpenLinks(true);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_tabs);
    splitter->addWidget(m_brwTopic);
    // Only the browser has a stretch factor, so it takes the extra width when the window grows and
    // the tabs keep theirs.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 580});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);

    connect(m_tvwContents, &QTreeWidget::itemActivated, this,
            EventGuard::guarded(this, &HelpWindow::tvwContents_itemActivated));
    // Activation can need a double click or Enter, depending on the platform; wiring the click to
    // the same slot lets a single click open a topic.
    connect(m_tvwContents, &QTreeWidget::itemClicked, this,
            EventGuard::guarded(this, &HelpWindow::tvwContents_itemActivated));
    connect(m_txtIndex, &QLineEdit::textChanged, this,
            EventGuard::guarded(this, &HelpWindow::txtIndex_textChanged));
    connect(m_txtIndex, &QLineEdit::returnPressed, this,
            EventGuard::guarded(this, &HelpWindow::cmdDisplay_Click));
    connect(m_lstIndex, &QListWidget::itemActivated, this,
            EventGuard::guarded(this, &HelpWindow::lstIndex_itemActivated));
    connect(m_cmdDisplay, &QPushButton::clicked, this,
            EventGuard::guarded(this, &HelpWindow::cmdDisplay_Click));
    connect(m_txtSearch, &QLineEdit::returnPressed, this,
            EventGuard::guarded(this, &HelpWindow::cmdListTopics_Click));
    connect(m_cmdListTopics, &QPushButton::clicked, this,
            EventGuard::guarded(this, &HelpWindow::cmdListTopics_Click));
    connect(m_lstTopics, &QListWidget::itemActivated, this,
            EventGuard::guarded(this, &HelpWindow::lstTopics_itemActivated));

    // Must precede both builders, which read m_book.
    m_book.load(helpFile);
    buildContents();
    buildIndex();
}

void HelpWindow::buildContents()
{
    m_tvwContents->clear();
    addTopics(m_book.contents(), m_tvwContents, nullptr);
    // Depth 0 opens the top-level topics, so their direct children show while deeper levels stay
    // closed.
    m_tvwContents->expandToDepth(0);
}

void HelpWindow::buildIndex()
{
    m_lstIndex->clear();
    for (const HelpIndexEntry& entry : m_book.index()) {
        auto* item = new QListWidgetItem(entry.keyword, m_lstIndex);
        // Only a keyword's first page is kept: one with pages A and B opens A. A keyword without
        // pages gets an empty URL, which openPage ignores.
        item->setData(UrlRole, entry.pages.isEmpty() ? QUrl() : entry.pages.first());
    }
}

void HelpWindow::bringForward(Tab tab)
{
    m_tabs->setCurrentIndex(tab);
    // Clears just the minimised flag, so a window that was maximised before comes back maximised.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void HelpWindow::openPage(const QUrl& url)
{
    // An empty or malformed URL leaves the current page in place.
    if (url.isValid())
        m_brwTopic->setSource(url);
}

void HelpWindow::showContents()
{
    bringForward(ContentsTab);
    // The first topic is opened only while the browser has no page, so returning to the contents
    // keeps what the user was reading.
    if (m_brwTopic->source().isEmpty() && m_tvwContents->topLevelItemCount() > 0) {
        QTreeWidgetItem* first = m_tvwContents->topLevelItem(0);
        m_tvwContents->setCurrentItem(first);
        // Making an item current emits neither of the connected signals, so the page has to be
        // opened here.
        openPage(first->data(0, UrlRole).toUrl());
    }
    m_tvwContents->setFocus();
}

void HelpWindow::showIndex()
{
    bringForward(IndexTab);
    m_txtIndex->setFocus();
}

void HelpWindow::showSearch()
{
    bringForward(SearchTab);
    m_txtSearch->setFocus();
}

void HelpWindow::showTopic(const QString& page)
{
    bringForward(ContentsTab);
    const QUrl url(page);
    openPage(url.scheme().isEmpty() ? m_book.contentsUrl().resolved(url) : url);
}

bool HelpWindow::showKeyword(const QString& keyword)
{
    bringForward(IndexTab);
    // Changing the text runs txtIndex_textChanged, which moves the list to the first keyword with
    // this prefix. The page lookup below is separate, so the list can rest on a near match while
    // the result is false.
    m_txtIndex->setText(keyword);
    const QList<QUrl> pages = m_book.pagesForKeyword(keyword);
    if (pages.isEmpty())
        return false;
    openPage(pages.first());
    return true;
}

int HelpWindow::currentTab() const
{
    return m_tabs->currentIndex();
}

QUrl HelpWindow::currentPage() const
{
    return m_brwTopic->source();
}

void HelpWindow::tvwContents_itemActivated(QTreeWidgetItem* item)
{
    if (item)
        openPage(item->data(0, UrlRole).toUrl());
}

void HelpWindow::txtIndex_textChanged(const QString& text)
{
    // The list follows the typing: the first keyword that begins with the text.
    const QString typed = text.trimmed();
    // Every string starts with an empty one, so without this check clearing the field would jump
    // to the first row.
    if (typed.isEmpty())
        return;
    for (int i = 0; i < m_lstIndex->count(); ++i) {
        if (m_lstIndex->item(i)->text().startsWith(typed, Qt::CaseInsensitive)) {
            // With rows Attendance, Belts and Bows, typing "b" selects Belts and "bo" selects
            // Bows. Text that matches nothing leaves the earlier row current, and Display then
            // opens that one.
            m_lstIndex->setCurrentRow(i);
            m_lstIndex->scrollToItem(m_lstIndex->item(i), QAbstractItemView::PositionAtTop);
            return;
        }
    }
}

void HelpWindow::lstIndex_itemActivated(QListWidgetItem* item)
{
    if (item)
        openPage(item->data(UrlRole).toUrl());
}

void HelpWindow::cmdDisplay_Click()
{
    // Also reached by Enter in the keyword field. With no current row the item is null, which the
    // slot accepts.
    lstIndex_itemActivated(m_lstIndex->currentItem());
}

void HelpWindow::cmdListTopics_Click()
{
    m_lstTopics->clear();
    for (const QUrl& page : m_book.search(m_txtSearch->text())) {
        auto* item = new QListWidgetItem(m_book.titleOf(page), m_lstTopics);
        item->setData(UrlRole, page);
    }
    // Preselects the first hit without opening it; the page changes only when a row is activated.
    if (m_lstTopics->count() > 0)
        m_lstTopics->setCurrentRow(0);
}

void HelpWindow::lstTopics_itemActivated(QListWidgetItem* item)
{
    if (item)
        openPage(item->data(UrlRole).toUrl());
}
