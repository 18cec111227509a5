// The help window: the pages of a help book in a browser, with the book's contents, its
// keyword index and a full-text search beside them. Its object name is the window type it
// was opened as ("Main").
#pragma once

#include "core/HelpBook.h"

#include <QWidget>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    enum Tab
    {
        ContentsTab = 0,
        IndexTab = 1,
        SearchTab = 2
    };

    // Reads the book; a book that cannot be read leaves the window empty.
    HelpWindow(const QString& helpFile, const QString& windowType, QWidget* owner = nullptr);

    QString helpFile() const { return m_helpFile; }
    QString windowType() const { return objectName(); }
    const HelpBook& book() const { return m_book; }

    // Shows the window with that tab in front; the contents show the first topic.
    void showContents();
    void showIndex();
    void showSearch();
    // Shows a page of the book (a file name relative to the contents page, or a URL).
    void showTopic(const QString& page);
    // The index at that keyword, and its first page when it has one; false when it has none.
    bool showKeyword(const QString& keyword);

    int currentTab() const;
    QUrl currentPage() const;

private slots:
    void tvwContents_itemActivated(QTreeWidgetItem* item);
    void txtIndex_textChanged(const QString& text);
    void lstIndex_itemActivated(QListWidgetItem* item);
    void cmdDisplay_Click();
    void cmdListTopics_Click();
    void lstTopics_itemActivated(QListWidgetItem* item);

private:
    void buildContents();
    void buildIndex();
    void bringForward(Tab tab);
    void openPage(const QUrl& url);

    QString m_helpFile;
    HelpBook m_book;
    QTabWidget* m_tabs;
    QTreeWidget* m_tvwContents;
    QLineEdit* m_txtIndex;
    QListWidget* m_lstIndex;
    QPushButton* m_cmdDisplay;
    QLineEdit* m_txtSearch;
    QPushButton* m_cmdListTopics;
    QListWidget* m_lstTopics;
    QTextBrowser* m_brwTopic;
};
