// Looks and edit settings of a grid object (the grid, a level, a column, a row, a cell, a header
// cell). Every setting is optional: a cell shows what it sets itself and takes the rest from
// its row, its column, its level and the grid, in that order.
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QString>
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
        std::optional<QColor> backColour; // item 5
    };

    void clear();                                                                 // items 4()
    Item& addItem(const QString& key, const QIcon& picture, const QString& text); // items 2(...)
    int count() const { return int(m_items.size()); }
    const Item& item(int index) const { return m_items.at(index); }
    int indexOfKey(const QString& key) const; // -1 when no item has the key

    int heightPixels() const { return m_heightPixels; } // list 5; 0 = the editor's own
    void setHeightPixels(int pixels) { m_heightPixels = pixels; }

private:
    QList<Item> m_items;
    int m_heightPixels = 0;
};

// How a cell is edited in place (style 24).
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
    enum Start
    {
        Never = 1,
        SingleClick = 2,
        CurrentCell = 3
    };

    std::optional<int> kind;       // edit 1
    std::optional<int> start;      // edit 7
    std::optional<int> maxLength;  // edit 5 → 1
    std::optional<int> minimum;    // edit 4 → 2
    std::optional<int> maximum;    // edit 4 → 1
    std::optional<int> checkStyle; // edit 3 → 1
    // edit 3 → 4: a picture drawn in place of the check box; a null icon draws nothing, which
    // leaves a blank cell.
    std::optional<QIcon> checkPicture;

    GridDropDownList& list(); // edit 2, made on first use
    const GridDropDownList* listIfAny() const { return m_list.get(); }

private:
    std::shared_ptr<GridDropDownList> m_list;
};

class GridStyle
{
public:
    std::optional<QIcon> picture;             // style 1; a null icon means "no picture"
    std::optional<QColor> backColour;         // style 4
    std::optional<QColor> textColour;         // style 5
    std::optional<QColor> selectedBackColour; // style 6
    std::optional<QColor> selectedTextColour; // style 7
    std::optional<double> fontSize;           // style 8 → 2 (points)
    std::optional<bool> bold;                 // style 8 → 3
    std::optional<bool> italic;               // style 8 → 4
    std::optional<bool> strikeOut;            // style 8 → 6
    std::optional<int> pictureAlignment;      // style 9: 2 left, 5 centred, 8 right
    std::optional<int> textAlignment;         // style 10: 2 left, 5 centred, 8 right
    std::optional<QString> tag;               // style 11
    std::optional<QString> format;            // style 14: "*Currency*", "*Short Date*", "" none
    std::optional<bool> focusable;            // style 28: the cell cursor may enter
    GridEditSettings edit;                    // style 24

    // Alignment codes lay out a 3 x 3 grid: 1-3 left, 4-6 centred, 7-9 right, each top, middle,
    // bottom. Returns Qt::Alignment flags.
    static int qtAlignment(int code);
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
    int pictureAlignment = 2;
    int textAlignment = 2;
    QString tag;
    QString format;
    bool focusable = true;
    int editKind = GridEditSettings::Text;
    int editStart = GridEditSettings::Never;
    std::optional<int> maxLength;
    std::optional<int> minimum;
    std::optional<int> maximum;
    std::optional<QIcon> checkPicture;
    const GridDropDownList* list = nullptr;

    // Takes every setting the style makes; a null style changes nothing.
    void overlay(const GridStyle* style, bool withPicture = true);

    // Whether the look sets anything of the font: weight, slant, strike-out or size.
    bool changesFont() const { return bold || italic || strikeOut || fontSize > 0; }
    // The base font with the look's weight, slant, strike-out and size.
    QFont fontOver(QFont base) const;
};
