// The grid's rows as a QAbstractItemModel for the widget: the rows shown (not hidden by their
// filter value) under their parents, one column per grid column. It is rebuilt in one reset
// when the grid is next drawn, so the widget never sees a half-made refill.
#pragma once

#include <QAbstractItemModel>
#include <functional>

class Grid;
struct GridNode;

class GridItemModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Role
    {
        SelectedRole = Qt::UserRole + 1, // bool
        SelectedBackRole,                // QColor
        SelectedTextRole,                // QColor
        EditorKindRole,                  // int, GridEditSettings::Kind
        EditStartRole,                   // int, GridEditSettings::Start
        ListRowRole,                     // int: the grid's list row
    };

    explicit GridItemModel(Grid* grid);

    Grid& grid() const { return *m_grid; }
    GridNode* nodeOf(const QModelIndex& index) const;
    int rowOf(const QModelIndex& index) const;             // the grid's list row; -1 for none
    QModelIndex indexOfRow(int row, int column = 0) const; // invalid when not shown
    QModelIndex indexOfNode(const GridNode* node, int column = 0) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Resets the model around `change`.
    void rebuild(const std::function<void()>& change);

    // Lets the widget open an editor on a cell its settings keep closed (an edit on request).
    void setEditOverride(const QModelIndex& index) { m_editOverride = index; }

private:
    Grid* m_grid;
    int m_columns = 1;
    QPersistentModelIndex m_editOverride;
};
