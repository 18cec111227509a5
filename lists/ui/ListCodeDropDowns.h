// The drop-down lists that list cells choose from: the belts of an art, the training
// locations and the grading events, and the art and belt pictures they show.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class Grid;
class GridDropDownList;

namespace ListCode {

// The belts of the art in ladder order, each with its picture; no blank item.
void fillBeltList(Grid& grid, GridDropDownList& list, const QString& artKey);
// A blank item (to clear a choice), then every location by name.
void fillDojangList(Grid& grid, GridDropDownList& list);
// A blank item, then every grading event by date as "<date> - <description>@<venue>".
void fillGradingList(Grid& grid, GridDropDownList& list);

// The text of a grading event's item; a Null part is left empty.
QString gradingItemText(const QDateTime& dateAndTime, const QVariant& description,
                        const QVariant& venue);

// A drop-down list is never taller than the screen.
int screenHeightPixels();

// The picture under the key (a belt's key; "art|" & an art's key) from the program's art and
// belt icons (DataLinks::setIconSource); a null icon when none is kept.
QIcon storedPicture(const QString& imageKey);
// The 16-pixel picture of a belt: its own, else the "missing" picture, else none.
QIcon beltPicture(const QString& beltKey);
// A member's belt in a row's cell: its picture, or for a belt without one its name in its
// colour, else the "missing" picture.
void showBelt(Grid& grid, int row, const QString& columnKey, const QString& beltKey);

// showBelt for a fill of many rows: each belt's name and colour read once, not once a row.
class BeltLabels
{
public:
    void show(Grid& grid, int row, const QString& columnKey, const QString& beltKey);

private:
    struct Label
    {
        bool found = false;
        QVariant name;
        std::optional<QColor> colour;
    };
    const Label& labelOf(const QString& beltKey);

    QHash<QString, Label> m_labels;
};

} // namespace ListCode
