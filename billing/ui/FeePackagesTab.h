// The Packages tab of the fees window: every live package with its fees and their prices in
// the package. Packages are added, renamed in place and deleted here; fees come in dragged
// from the item library and are repriced in place. Every change is stored at once.
#pragma once

#include <QWidget>
#include <functional>

class GridView;
class cDrag;
class QMimeData;
class QPushButton;

class FeePackagesTab : public QWidget
{
    Q_OBJECT
public:
    explicit FeePackagesTab(QWidget* parent = nullptr);

    GridView* list() const { return tlstFeeStruct; }
    QPushButton* deleteButton() const { return cmddelpack; }

    void init_fees();
    void init_feelist(int packageRow);
    void fill_fees();

public slots:
    void cmdAddPack_Click();
    void delete_package();

signals:
    // The selection or the rows changed: the window's buttons follow.
    void rowsChanged();

private:
    void cellEdited(int row, int column);
    void renamed(int row);
    void repriced(int row);
    void dropped(double x, double y);
    // Runs a write of the list's rows; when its package or fee has gone from under the list,
    // the list is filled again from what is stored before the error goes on to be told.
    void writeShown(const std::function<void()>& write);

    GridView* tlstFeeStruct;
    QPushButton* cmdAddPack;
    QPushButton* cmddelpack;
    cDrag* m_drag;
    // The edit being stored: an editor that loses the focus to a message commits again.
    bool m_storing = false;
};
