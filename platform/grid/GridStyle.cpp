/*
 * Keeps a drop-down list's items findable by key, and folds optional styles into one decided look.
 * Each overlay copies only what its style sets, so a later call wins: the broadest style goes
 * first and the cell's own last. fontOver then puts the finished look on a font.
 */
#include "platform/grid/GridStyle.h"

void GridDropDownList::clear()
{
    m_items.clear();
    m_indexOfKey.clear();
}

GridDropDownList::Item& GridDropDownList::addItem(const QString& key, const QIcon& picture,
                                                  const QString& text)
{
    // Of items with the same key, the first is the one a cell finds.
    if (!m_indexOfKey.contains(key))
        m_indexOfKey.insert(key, int(m_items.size()));
    // The reference returned below is good only until the next addItem or clear, and the key must
    // not be changed through it, as the index would keep the old one.
    m_items.append(Item{key, picture, text, std::nullopt});
    return m_items.last();
}

int GridDropDownList::indexOfKey(const QString& key) const
{
    return m_indexOfKey.value(key, -1);
}

GridDropDownList& GridEditSettings::list()
{
    if (!m_list)
        m_list = std::make_shared<GridDropDownList>();
    return *m_list;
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
    take(highlight, style->highlight);
    take(tip, style->tip);
    take(shortTexts, style->shortTexts);
    const GridEditSettings& edit = style->edit;
    take(editKind, edit.kind);
    take(editStart, edit.start);
    // The look's limits are optional too, so one the style leaves unset must not wipe out a
    // broader style's.
    if (edit.maxLength)
        maxLength = edit.maxLength;
    if (edit.minimum)
        minimum = edit.minimum;
    if (edit.maximum)
        maximum = edit.maximum;
    if (edit.checkPicture)
        checkPicture = edit.checkPicture;
    take(threeStates, edit.threeStates);
    take(typing, edit.typing);
    // Borrowed, not owned: the style's list must outlive the look. It replaces a broader list
    // whole.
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
