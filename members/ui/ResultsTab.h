// The member window's Results page: the member's competition results, newest first, edited in
// place and kept in the list until the member is saved. A right click offers "&New Results"
// and "&Delete Results"; a deleted stored result stays hidden until the save stamps it.
#pragma once

#include "members/CompResults.h"
#include "platform/popupmenu/PopupMenu.h"

#include <QHash>
#include <QObject>
#include <QVariantList>
#include <functional>
#include <utility>

class GridView;
class QWidget;

class ResultsTab : public QObject
{
    Q_OBJECT

public:
    // Builds the list on the page; changed marks the page edited.
    ResultsTab(QWidget* page, std::function<void()> changed);

    GridView* list() const { return tlstresults; }
    PopupMenu& resultpop() { return m_menu; }

    // The page's first showing for the member (no key: a new member, who has none yet).
    void loadresults(const QString& memberKey);
    // A new row dated today with the default texts, its date opened for editing.
    void newresults();
    // Every selected row: a stored result hides until the save, a new one goes at once.
    void delselectedresults();

    // The rows as the save writes them, in list order.
    QList<CompResults::Row> rows() const;
    // The save of those rows committed with these keys: new rows keep their keys, and the
    // stamped rows leave the list.
    void saved(const QStringList& keys);

private:
    void fillresults(const QString& memberKey);
    CompResults::Row rowAt(int row) const;
    // The stored result of the row as read now and as the row shows it: what its next save
    // compares with.
    void remember(int row, const QVariantList& read);
    void rememberStored(int row);
    void prepmenu(PopupMenu& menu);
    void tlstresults_MouseDown(Qt::MouseButtons buttons, double x, double y);

    GridView* tlstresults = nullptr;
    PopupMenu m_menu;
    std::function<void()> m_changed;
    // By key: each stored result's fields as read and as shown.
    QHash<QString, std::pair<QVariantList, QVariantList>> m_loaded;
};
