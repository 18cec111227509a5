// Draws the grid's cells in their own styles (colours, selected colours, font, picture, check
// box, alignment) and makes the in-place editors: text with a length limit, drop-down list,
// whole number with its range, and date. Check boxes toggle without an editor. A cell whose
// text is cut shows it whole in its tip. An editor left as it opened, whatever ends the edit,
// gives nothing back to its cell.
#pragma once

#include "platform/grid/GridShownTexts.h"

#include <QHash>
#include <QStyledItemDelegate>
#include <functional>

class GridView;
class QLineEdit;

class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit GridDelegate(GridView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // The next editor is a text box whatever the cell's settings (a row's text edited on
    // request).
    void forceTextEditor(bool force) { m_forceText = force; }

    // The text an open text editor shows for its cell's value, in place of the value's plain
    // text: for a column that reads a text of its own form back to the value it came from (a
    // rate as "7 %"). Given while the editor opens (editorOpened).
    using EditorText = std::function<QString(const QVariant& value)>;
    void setEditorText(QWidget* editor, EditorText text);

    static QRect checkBoxRect(const QRect& cell, Qt::Alignment textAlignment);

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    // An in-place editor has just been made for a cell (list row and column), before it is
    // given the cell's text: the hook for a window that shows what is typed as it is typed.
    void editorOpened(int row, int column, QWidget* editor);

protected:
    bool eventFilter(QObject* editor, QEvent* event) override;

private:
    // What an open editor showed when it was last given its cell's value.
    struct Opening
    {
        QString state;
        EditorText text;
        bool chosen = false; // an item of its list picked, the one shown included
        bool typed = false;  // its text box typed into
    };

    QWidget* makeEditor(QWidget* parent, const QModelIndex& index) const;
    static QString stateOf(const QWidget* editor);
    // The box an editor is typed into; null for a list that takes no typing.
    static QLineEdit* textBoxOf(QWidget* editor);
    // The user typed into the editor or picked from it, or it no longer shows what it opened on.
    bool touched(const QWidget* editor) const;

    GridView* m_view;
    bool m_forceText = false;
    mutable QHash<const QObject*, Opening> m_openings;
    mutable GridShownTexts m_shownTexts;
};
