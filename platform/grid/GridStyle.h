// Looks and edit settings of a grid object (the grid, a level, a column, a row, a cell, a header
// cell). Every setting is optional: a cell shows what it sets itself and takes the rest from
// its row, its column, its level and the grid, in that order.
#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// The drop-down list of a cell editor: items of key, picture and text. A cell whose editor is
// a list holds the key of an item and shows that item's picture and text.
class GridDropDownList
{
public:
    struct Item
    {
        QString key;
        QIcon picture;
        QString text;
        std::optional<QColor> backColour;
    };

    void clear();
    Item& addItem(const QString& key, const QIcon& picture, const QString& text);
    int count() const { return int(m_items.size()); }
    const Item& item(int index) const { return m_items.at(index); }
    int indexOfKey(const QString& key) const; // -1 when no item has the key

    int heightPixels() const { return m_heightPixels; } // 0 = the editor's own
    void setHeightPixels(int pixels) { m_heightPixels = pixels; }

private:
    QList<Item> m_items;
    QHash<QString, int> m_indexOfKey;
    int m_heightPixels = 0;
};

// How a cell is edited in place.
class GridEditSettings
{
public:
    enum Kind
    {
        Text = 0,
        CheckBox = 1,
        DropDown = 2,
        WholeNumber = 3,
        Date = 4
    };
    // When an editor opens: never by itself, on a single click, or on a click in the current
    // cell.
    enum Start
    {
        Never = 1,
        SingleClick = 2,
        CurrentCell = 3
    };

    std::optional<Kind> kind;
    std::optional<Start> start;
    std::optional<int> maxLength;
    std::optional<int> minimum;
    std::optional<int> maximum;
    // A picture drawn in place of the check box; a null icon draws nothing, which leaves a
    // blank cell.
    std::optional<QIcon> checkPicture;
    // A check box that clicks through ticked, unticked and undetermined.
    std::optional<bool> threeStates;
    // A drop-down list that also takes a typed text of no item.
    std::optional<bool> typing;

    GridDropDownList& list(); // made on first use
    const GridDropDownList* listIfAny() const { return m_list.get(); }

private:
    std::shared_ptr<GridDropDownList> m_list;
};

// How a column stands out from the others in every row: not at all, or marked down its length
// (the column a window has chosen).
enum class GridHighlight
{
    None,
    Column
};

class GridStyle
{
public:
    std::optional<QIcon> picture; // a null icon means "no picture"
    std::optional<QColor> backColour;
    std::optional<QColor> textColour;
    std::optional<QColor> selectedBackColour;
    std::optional<QColor> selectedTextColour;
    std::optional<double> fontSize; // points
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> strikeOut;
    std::optional<Qt::Alignment> pictureAlignment;
    std::optional<Qt::Alignment> textAlignment;
    std::optional<QString> tag;
    std::optional<QString> format; // "*Currency*", "*Short Date*", "" none
    std::optional<bool> focusable; // the cell cursor may enter
    std::optional<GridHighlight> highlight;
    // Header cells: the text shown while the pointer rests on it, and shorter forms of the
    // caption, tried in order when the caption does not fit the column.
    std::optional<QString> tip;
    std::optional<QStringList> shortTexts;
    GridEditSettings edit;
};

// A style with every setting decided: what a cell finally shows.
struct GridLook
{
    QIcon picture;
    QColor backColour = Qt::white;
    QColor textColour = Qt::black;
    QColor selectedBackColour = QColor(220, 220, 255);
    QColor selectedTextColour = Qt::black;
    double fontSize = 0; // 0: the widget's own
    bool bold = false;
    bool italic = false;
    bool strikeOut = false;
    Qt::Alignment pictureAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString tag;
    QString format;
    bool focusable = true;
    GridHighlight highlight = GridHighlight::None;
    QString tip;
    QStringList shortTexts;
    GridEditSettings::Kind editKind = GridEditSettings::Text;
    GridEditSettings::Start editStart = GridEditSettings::Never;
    std::optional<int> maxLength;
    std::optional<int> minimum;
    std::optional<int> maximum;
    std::optional<QIcon> checkPicture;
    bool threeStates = false;
    bool typing = false;
    const GridDropDownList* list = nullptr;

    // Takes every setting the style makes; a null style changes nothing.
    void overlay(const GridStyle* style, bool withPicture = true);

    // Whether the look sets anything of the font: weight, slant, strike-out or size.
    bool changesFont() const { return bold || italic || strikeOut || fontSize > 0; }
    // The base font with the look's weight, slant, strike-out and size.
    QFont fontOver(QFont base) const;
};
