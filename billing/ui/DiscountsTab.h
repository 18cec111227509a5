// The Family Discounts tab of the fees window: the discount schedules, each priced per place
// among a family's paying members, and the fee each one prices. Schedules and places are
// added, renumbered, moved and deleted here, their money typed in place, and a fee tied by
// dropping it from the item library or choosing it; a fee is priced by one schedule at most.
#pragma once

#include <QList>
#include <QWidget>
#include <functional>

class GridView;
class cDrag;
class QPushButton;

class DiscountsTab : public QWidget
{
    Q_OBJECT
public:
    explicit DiscountsTab(QWidget* parent = nullptr);

    GridView* list() const { return tlstdiscounts; }

    void init_discounts();
    void init_discountlist(int scheduleRow);
    void fill_discounts();
    // The tab's part of the window's button refresh.
    void enablebuttons();
    // Makes the row the list's current and only selected row, with the focus on the list.
    void select_discountrow(int row);

public slots:
    void cmdAddFam_Click();
    void cmdAdd_Click();
    void delete_discount();
    void cmdup_Click();
    void cmddown_Click();

signals:
    void rowsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int addScheduleRow(const QString& key, const QString& description, const QString& feeKey);
    int addPlaceRow(int scheduleRow, const QString& key, int place);
    int scheduleOf(int row) const;
    void move(int step);
    void dropped(double x, double y);
    // The other schedules that hold the fee; asks once whether to take it from them. False when
    // the user keeps it where it is.
    bool release_fee(int scheduleRow, const QString& feeKey, QList<int>& holders);
    // Gives the schedule the fee (or none) and takes it from the holders, in one transaction.
    void giveFee(int scheduleRow, const QString& feeKey, const QList<int>& holders);
    // Whether the editor is the drop-down of a schedule's fee.
    bool editsFee(const QWidget* editor) const;
    void clear_fee(QWidget* editor);
    void cellEdited(int row, int column);
    void storeDescription(int row);
    void storeFee(int row);
    void storeMoney(int row, int column);
    void showStoredFee(int row);
    // Runs a write of the list's rows; when its schedule or place has gone from under the
    // list, the list is filled again from what is stored before the error goes on to be told.
    void writeShown(const std::function<void()>& write);

    GridView* tlstdiscounts;
    QPushButton* cmdAddFam;
    QPushButton* cmdAdd;
    QPushButton* cmdDelete;
    QPushButton* cmdup;
    QPushButton* cmddown;
    cDrag* m_drag;
    bool m_storing = false;
};
