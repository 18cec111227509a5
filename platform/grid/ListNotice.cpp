/*
 * Keeps a list's notice in a child object of the grid, so it is found from the grid alone and is
 * deleted with it. Setting or emptying the text is followed by changed, which tells whoever shows
 * it.
 */
#include "platform/grid/ListNotice.h"

#include "platform/grid/Grid.h"

#include <QLoggingCategory>

ListNotice::ListNotice(Grid& list) : QObject(&list) {}

ListNotice& ListNotice::of(Grid& list)
{
    if (auto* mark = list.findChild<ListNotice*>(QString(), Qt::FindDirectChildrenOnly))
        return *mark;
    return *new ListNotice(list);
}

void ListNotice::incomplete(Grid& list, const QLoggingCategory& category, const QString& notice,
                            const QString& why)
{
    qCWarning(category).noquote() << notice << why;
    ListNotice& mark = of(list);
    mark.m_text = notice;
    emit mark.changed(mark.m_text);
}

void ListNotice::complete(Grid& list)
{
    auto* mark = list.findChild<ListNotice*>(QString(), Qt::FindDirectChildrenOnly);
    if (!mark || mark->m_text.isEmpty())
        return;
    // Only the text goes; the mark object stays, so its followers remain connected.
    mark->m_text.clear();
    emit mark->changed(mark->m_text);
}

QString ListNotice::text(const Grid& list)
{
    const auto* mark = list.findChild<ListNotice*>(QString(), Qt::FindDirectChildrenOnly);
    return mark ? mark->m_text : QString();
}
