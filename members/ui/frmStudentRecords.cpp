// The member window's record pages: competition results, transactions and sizes, which live in
// lists of their own and are written by the member save after the member row.
#include "members/ui/GradesPage.h"
#include "members/ui/OrdersTab.h"
#include "members/ui/PageFill.h"
#include "members/ui/ResultsTab.h"
#include "members/ui/SizesTab.h"
#include "members/ui/frmStudent.h"

#include <QStackedWidget>

using PageFill::skipping;

void frmStudent::buildrecordpages()
{
    // Tab numbers start at one and the stacked widget's pages at zero, hence the minus one.
    m_results = new ResultsTab(panels->widget(Results - 1), [this] { change(Results); });
    m_sizes = new SizesTab(panels->widget(Sizes - 1), [this] { change(Sizes); });
    // The key is passed as a function because m_k changes: a new member's is empty until dosave
    // sets it from row.save().
    m_orders = new OrdersTab(tlstOrders, orderdrag, [this] { return m_k; });
}

void frmStudent::fillrecordpage(int tab)
{
    skipping("filling a page", [&] {
        if (tab == Results) {
            m_results->loadresults(m_k);
        } else if (tab == Sizes) {
            m_sizes->fill(m_k);
        } else if (tab == Orders) {
            m_orders->setup();
            fillorders();
        }
    });
}

void frmStudent::showstoredrecords()
{
    // The flag is lowered after the reading, so gradings that fail to load stay marked as changed.
    if (m_tabinfo.changed(Grades)) {
        gradesPage->loadgradings();
        m_tabinfo.setChanged(Grades, false);
    }
    for (const int tab : {int(Results), int(Sizes)}) {
        if (m_tabinfo.changed(tab)) {
            fillrecordpage(tab);
            m_tabinfo.setChanged(tab, false);
        }
    }
}

// Runs inside dosave's transaction, once m_k is known. The returned function tells the pages they
// are saved, and must wait for the commit: after a rollback it is not called and the edits stay
// unsaved.
std::function<void()> frmStudent::saverecordpages()
{
    // Starts as a function that does nothing, so dosave can call the result without testing it.
    std::function<void()> saved = [] {};
    if (m_tabinfo.changed(Results)) {
        const QStringList keys = CompResults::save(m_k, m_results->rows());
        saved = [this, keys] { m_results->saved(keys); };
    }
    if (m_tabinfo.changed(Sizes)) {
        MemberSizes::save(m_k, m_sizes->rows());
        // Wraps the earlier function instead of replacing it: with both pages changed, Results is
        // told first, then Sizes.
        saved = [this, before = std::move(saved)] {
            before();
            m_sizes->saved();
        };
    }
    return saved;
}

void frmStudent::newresults()
{
    m_results->newresults();
}

void frmStudent::delselectedresults()
{
    m_results->delselectedresults();
}

void frmStudent::fillorders()
{
    m_orders->fillorders();
}

void frmStudent::updateMembers()
{
    m_orders->updateMembers(m_tabinfo.inited(Orders));
}
