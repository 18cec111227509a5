#include "platform/grid/GridStyle.h"

void GridDropDownList::clear()
{
    m_items.clear();
}

GridDropDownList::Item& GridDropDownList::addItem(const QString& key, const QIcon& picture,
                                                  const QString& text)
{
    m_items.append(Item{key, picture, text, std::nullopt});
    return m_items.last();
}

int GridDropDownList::indexOfKey(const QString& key) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).key == key)
            return i;
    }
    return -1;
}

GridDropDownList& GridEditSettings::list()
{
    if (!m_list)
        m_list = std::make_shared<GridDropDownList>();
    return *m_list;
}

int GridStyle::qtAlignment(int code)
{
    if (code < 1 || code > 9)
        code = 2;
    const int column = (code - 1) / 3;
    const int line = (code - 1) % 3;
    int flags = column == 0 ? Qt::AlignLeft : column == 1 ? Qt::AlignHCenter : Qt::AlignRight;
    flags |= line == 0 ? Qt::AlignTop : line == 1 ? Qt::AlignVCenter : Qt::AlignBottom;
    return flags;
}

namespace {

template <typename T> void take(T& target, const std::optional<T>& source)
{
    if (source)
        target = *source;
}

} // namespace

void GridLook::overlay(const GridStyle* style, bool withPicture)
{
    if (!style)
        return;
    if (withPicture)
        take(picture, style->picture);
    take(backColour, style->backColour);
    take(textColour, style->textColour);
    take(selectedBackColour, style->selectedBackColour);
    take(selectedTextColour, style->selectedTextColour);
    take(fontSize, style->fontSize);
    take(bold, style->bold);
    take(italic, style->italic);
    take(strikeOut, style->strikeOut);
    take(pictureAlignment, style->pictureAlignment);
    take(textAlignment, style->textAlignment);
    take(tag, style->tag);
    take(format, style->format);
    take(focusable, style->focusable);
    const GridEditSettings& edit = style->edit;
    take(editKind, edit.kind);
    take(editStart, edit.start);
    if (edit.maxLength)
        maxLength = edit.maxLength;
    if (edit.minimum)
        minimum = edit.minimum;
    if (edit.maximum)
        maximum = edit.maximum;
    if (edit.checkPicture)
        checkPicture = edit.checkPicture;
    if (edit.listIfAny())
        list = edit.listIfAny();
}

QFont GridLook::fontOver(QFont base) const
{
    base.setBold(bold);
    base.setItalic(italic);
    base.setStrikeOut(strikeOut);
    if (fontSize > 0)
        base.setPointSizeF(fontSize);
    return base;
}
