// The member window's Sizes page: one row per size group with a drop-down of the group's sizes,
// holding the member's default size in each group until the member is saved.
#pragma once

#include "members/MemberSizes.h"

#include <QObject>
#include <functional>

class GridView;
class QWidget;

class SizesTab : public QObject
{
    Q_OBJECT

public:
    // Builds the list on the page; changed marks the page edited.
    SizesTab(QWidget* page, std::function<void()> changed);

    GridView* list() const { return tlstsizes; }

    // The page's first showing: every size group, with the member's stored sizes chosen.
    void fill(const QString& memberKey);

    // The rows as the save writes them.
    QList<MemberSizes::Row> rows() const;
    // The save committed: each group's chosen size is now the stored one.
    void saved();

private:
    GridView* tlstsizes = nullptr;
    std::function<void()> m_changed;
};
