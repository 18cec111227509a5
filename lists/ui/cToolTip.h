// cToolTip: what a list's rows say in their tips (drawn by CTooltipclass): on a member's name what
// the member still owes the office, on a member's contract-alert cell the contracts that need
// action, and on an order's price cell the extended price with its taxes. Windows with tips of
// their own drive the tip directly through title, TipText, Create and destroy.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class CTooltipclass;
class GridView;
class QWidget;
struct WindowTraits;

class cToolTip : public QObject
{
    Q_OBJECT

public:
    explicit cToolTip(QObject* parent = nullptr);
    ~cToolTip() override;

    // The list cell whose tip was shown last; -1 and -1 when none.
    int lastcol() const { return m_lastcol; }
    void setLastcol(int column) { m_lastcol = column; }
    int lastrow() const { return m_lastrow; }
    void setLastrow(int row) { m_lastrow = row; }

    // The window whose rows get tips; its kind decides which cells have them.
    void setup(QWidget* window);
    // Shows, keeps or hides the tip for the cell under a point of the list (twips, as the
    // list's mouse moves give it). keyColumn is the key of the cell that holds member keys.
    // Any failure ends the pass quietly.
    void mouseover(GridView& grid, double x, double y, const QString& keyColumn);

    QString title() const;
    void setTitle(const QString& title);
    QString TipText() const;
    void setTipText(const QString& text);
    // A new tip window for `owner`, after removing the shown one.
    void Create(QWidget* owner);
    void destroy();

    CTooltipclass& tooltip() { return *m_tip; }

private:
    void showtip(GridView& grid, int row, int column);
    const WindowTraits& windowTraits(const GridView& grid) const;

    CTooltipclass* m_tip;
    QPointer<QWidget> m_window;
    int m_lastcol = -1;
    int m_lastrow = -1;
};
