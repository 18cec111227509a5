// The program's help as a book of HTML pages: the contents page (nested lists of links) names
// the topics in order, each topic page carries its title and index keywords, and the pages'
// text answers full-text searches.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

struct HelpTopic
{
    QString title;
    QUrl url;
    QList<HelpTopic> children;
};

struct HelpIndexEntry
{
    QString keyword;
    QList<QUrl> pages; // in contents order
};

class HelpBook
{
public:
    // Reads the contents page and every page it links to; false when the contents page cannot
    // be read. A linked page that is missing stays in the contents without text or keywords.
    bool load(const QString& contentsFile);

    QUrl contentsUrl() const { return m_contentsUrl; }
    const QList<HelpTopic>& contents() const { return m_contents; }
    // Keywords and page titles, sorted without regard to case.
    const QList<HelpIndexEntry>& index() const { return m_index; }
    // The pages whose text holds every word of the query (without regard to case), in contents
    // order; none for a query without words.
    QList<QUrl> search(const QString& query) const;
    // The pages listed under the keyword (compared without regard to case).
    QList<QUrl> pagesForKeyword(const QString& keyword) const;
    QString titleOf(const QUrl& page) const;

    // A page's location given as a file name, a path or a resource path (":/help/x.html").
    static QUrl urlOfFile(const QString& file);

private:
    struct Page
    {
        QUrl url;
        QString title;
        QString text; // plain text, lower case
        QStringList keywords;
    };

    QUrl m_contentsUrl;
    QList<HelpTopic> m_contents;
    QList<Page> m_pages;
    QList<HelpIndexEntry> m_index;
};
