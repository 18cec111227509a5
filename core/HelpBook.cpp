/*
 * Loading turns the contents page into a flat list of links with their depths, then uses that list
 * twice: to build the topic tree, and to read each linked page once for its title, text and
 * keywords. The keyword index is gathered on the way and sorted at the end. Lookups afterwards
 * work on memory alone, so load() has to come first, and page addresses are compared without their
 * fragment.
 */
#include "core/HelpBook.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTextDocument>
#include <algorithm>

namespace {

QString readText(const QUrl& url)
{
    // Undoes urlOfFile(): the address qrc:/help/x.html is opened as :/help/x.html.
    const QString path =
        url.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + url.path() : url.toLocalFile();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString plainText(const QString& html)
{
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText();
}

struct FlatTopic
{
    int depth;
    HelpTopic topic;
};

// The contents page's links with the depth of the list they stand in.
QList<FlatTopic> flatTopics(const QString& html, const QUrl& base)
{
    // One pass finds both list tags and links, in page order. Group 1 holds the slash of a closing
    // list tag, group 2 a link's address and group 3 its text.
    static const QRegularExpression token(
        QStringLiteral("<(/?)ul\\b[^>]*>|<a\\s[^>]*href\\s*=\\s*\"([^\"]*)\"[^>]*>(.*?)</a>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QList<FlatTopic> topics;
    // The first opening list tag brings this to 0, the top level. Links outside a list are raised
    // to 0 as well when they are stored.
    int depth = -1;
    for (auto it = token.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        if (match.captured(2).isEmpty() && match.captured(3).isEmpty()) {
            depth += match.captured(1).isEmpty() ? 1 : -1;
            continue;
        }
        // The link text may hold tags and entities, which plainText() resolves. The address is
        // relative to the contents page, and keeps its fragment here.
        topics.append({std::max(depth, 0),
                       {plainText(match.captured(3)).simplified(),
                        base.resolved(QUrl(match.captured(2))),
                        {}}});
    }
    return topics;
}

// The position `at` is shared by all levels of the recursion, so a caller goes on where the inner
// call stopped. Depths 0, 1, 1, 0 give two topics, the first with two children: the inner call
// takes both topics of depth 1 and returns at the last 0.
QList<HelpTopic> buildTree(const QList<FlatTopic>& flat, qsizetype& at, int depth)
{
    QList<HelpTopic> level;
    while (at < flat.size() && flat.at(at).depth >= depth) {
        // A deeper topic with none before it on this level has no parent to go under, so it is
        // added to the level itself.
        if (flat.at(at).depth > depth && !level.isEmpty()) {
            level.last().children = buildTree(flat, at, flat.at(at).depth);
            continue;
        }
        level.append(flat.at(at).topic);
        ++at;
    }
    return level;
}

QStringList queryWords(const QString& query)
{
    // Apostrophes and hyphens belong to a word: "it's, well-kept" gives two words.
    static const QRegularExpression separators(QStringLiteral("[^\\w'-]+"));
    return query.toLower().split(separators, Qt::SkipEmptyParts);
}

} // namespace

QUrl HelpBook::urlOfFile(const QString& file)
{
    if (file.startsWith(QLatin1String(":/"))) {
        QUrl url;
        url.setScheme(QStringLiteral("qrc"));
        url.setPath(file.mid(1));
        return url;
    }
    return QUrl::fromLocalFile(file);
}

bool HelpBook::load(const QString& contentsFile)
{
    // Emptied before reading, so that a failed load leaves an empty book and not the previous one.
    m_contents.clear();
    m_pages.clear();
    m_index.clear();
    m_contentsUrl = urlOfFile(contentsFile);
    const QString html = readText(m_contentsUrl);
    if (html.isEmpty())
        return false;

    const QList<FlatTopic> flat = flatTopics(html, m_contentsUrl);
    qsizetype at = 0;
    m_contents = buildTree(flat, at, 0);

    static const QRegularExpression titleTag(QStringLiteral("<title>(.*?)</title>"),
                                             QRegularExpression::CaseInsensitiveOption |
                                                 QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression keywordsTag(
        QStringLiteral("<meta\\s+name\\s*=\\s*\"keywords\"\\s+content\\s*=\\s*\"([^\"]*)\""),
        QRegularExpression::CaseInsensitiveOption);

    QHash<QString, HelpIndexEntry> entries; // by lower-case keyword
    auto addEntry = [&entries](const QString& keyword, const QUrl& page) {
        if (keyword.isEmpty())
            return;
        // Keywords that differ only in case share one entry, shown in the spelling met first.
        HelpIndexEntry& entry = entries[keyword.toLower()];
        if (entry.keyword.isEmpty())
            entry.keyword = keyword;
        if (!entry.pages.contains(page))
            entry.pages.append(page);
    };

    for (const FlatTopic& item : flat) {
        // Links to several places in one page count as one page, which keeps the title of the
        // first link if it has none of its own.
        const QUrl url = item.topic.url.adjusted(QUrl::RemoveFragment);
        if (std::any_of(m_pages.cbegin(), m_pages.cend(),
                        [&url](const Page& p) { return p.url == url; }))
            continue;
        const QString pageHtml = readText(url);
        // The text is lowered once here because search() compares it with lowered words. A page
        // that cannot be read gives an empty text and keeps the link's title.
        Page page{url, item.topic.title, plainText(pageHtml).toLower(), {}};
        const auto title = titleTag.match(pageHtml);
        if (title.hasMatch())
            page.title = plainText(title.captured(1)).simplified();
        const auto keywords = keywordsTag.match(pageHtml);
        if (keywords.hasMatch()) {
            for (const QString& k : keywords.captured(1).split(QLatin1Char(';')))
                if (!k.trimmed().isEmpty())
                    page.keywords << k.trimmed();
        }
        addEntry(page.title, url);
        for (const QString& k : std::as_const(page.keywords))
            addEntry(k, url);
        m_pages.append(page);
    }

    // The hash gives its values in no useful order, hence the sort.
    m_index = entries.values();
    std::sort(m_index.begin(), m_index.end(), [](const HelpIndexEntry& a, const HelpIndexEntry& b) {
        const int c = a.keyword.compare(b.keyword, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.keyword < b.keyword;
    });
    return true;
}

QList<QUrl> HelpBook::search(const QString& query) const
{
    const QStringList words = queryWords(query);
    QList<QUrl> found;
    if (words.isEmpty())
        return found;
    for (const Page& page : m_pages) {
        const bool all = std::all_of(words.cbegin(), words.cend(), [&page](const QString& w) {
            // Parts of words match too: "print" finds a page with "printer". The title is searched
            // separately, as the page's plain text does not include its title tag.
            return page.text.contains(w) || page.title.toLower().contains(w);
        });
        if (all)
            found.append(page.url);
    }
    return found;
}

QList<QUrl> HelpBook::pagesForKeyword(const QString& keyword) const
{
    for (const HelpIndexEntry& entry : m_index) {
        if (entry.keyword.compare(keyword.trimmed(), Qt::CaseInsensitive) == 0)
            return entry.pages;
    }
    return {};
}

QString HelpBook::titleOf(const QUrl& page) const
{
    // A page that is not in the book is named by its file name.
    const QUrl url = page.adjusted(QUrl::RemoveFragment);
    for (const Page& p : m_pages) {
        if (p.url == url)
            return p.title;
    }
    return url.fileName();
}
