// The location list ("Venues"): the school's locations by name, inactive ones greyed and shown
// only on request; its commands open the location editor for a new or the chosen location.
#pragma once

#include "lists/ui/cLimitWindowSize.h"

#include <QString>
#include <QWidget>

class GridView;
class QAction;
class QMenuBar;

class frmDojangs : public QWidget
{
    Q_OBJECT

public:
    explicit frmDojangs(QWidget* parent = nullptr);
    ~frmDojangs() override;

    // Refills the list from the current query.
    void update_venues();
    GridView* list() const { return tlstdojang; }

    void maddven_Click();
    void medven_Click();
    void mnuInactive_Click();
    void mexit_Click();

    QMenuBar* menuBar;
    QAction* mexit;
    QAction* maddven;
    QAction* medven;
    QAction* mactive;
    QAction* mnuInactive;

private:
    void setMenus();

    GridView* tlstdojang;
    bool m_showInactive = false;
    QString m_query;
    cLimitWindowSize m_limit;
};
