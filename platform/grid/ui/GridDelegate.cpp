/*
 * Paints each cell from the view the grid works out for it, and carries an in-place edit from
 * opening to write-back. createEditor records an opening for the editor it makes, setEditorData
 * fills the editor and then notes its state, and setModelData writes back only if touched finds a
 * pick, typing or a changed state. The openings are shared by these steps, kept by editor pointer
 * and dropped when the editor is destroyed. For dates the event filter treats the inner text box's
 * events as the date box's own.
 */
#include "platform/grid/ui/GridDelegate.h"

#include "platform/base/Clock.h"
#include "platform/base/DateFormats.h"
#include "platform/base/ShownText.h"
#include "platform/datepicker/ui/DateBox.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCellText.h"
#include "platform/grid/GridFormat.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/GridNode.h"
#include "platform/grid/GridTypedDates.h"
#include "platform/grid/ui/GridView.h"

#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <QTimer>
#include <QToolTip>
#include <limits>

namespace {

// Painting and the row height both go by this size, so a larger picture also makes the rows
// higher.
const QSize kPictureSize(16, 16);

// Where a cell's text goes: the cell less its margins and its picture.
QRect cellTextRect(const QRect& cell, const Grid::CellView& view, QRect* pictureRect = nullptr)
{
    QRect inner = cell.adjusted(3, 0, -3, 0);
    // Without a picture the caller's pictureRect is left as it was, so it may be used only after
    // the same test.
    if (view.picture.isNull())
        return inner;
    const Qt::Alignment align = view.look.pictureAlignment;
    const QRect picture =
        QStyle::alignedRect(Qt::LeftToRight, align | Qt::AlignVCenter, kPictureSize, inner);
    if (pictureRect)
        *pictureRect = picture;
    // In a cell 100 wide from x = 0 the inner rect runs from 3 to 96. A picture on the left covers
    // 3 to 18 and the text starts at 21; one on the right covers 81 to 96 and the text ends at 78.
    // A centred picture takes no room from the text.
    if ((align & Qt::AlignLeft) && !view.text.isEmpty())
        inner.setLeft(picture.right() + 3);
    else if ((align & Qt::AlignRight) && !view.text.isEmpty())
        inner.setRight(picture.left() - 3);
    return inner;
}

} // namespace

GridDelegate::GridDelegate(GridView* view) : QStyledItemDelegate(view), m_view(view) {}

QRect GridDelegate::checkBoxRect(const QRect& cell, Qt::Alignment textAlignment)
{
    const QSize box(13, 13);
    const Qt::Alignment horizontal = textAlignment & Qt::AlignHorizontal_Mask;
    // Only the horizontal part of the text alignment counts; the box is centred in the height. In
    // a cell 100 wide from x = 0, a left box covers 3 to 15. Left stays left in a right-to-left
    // layout too, as the direction is fixed.
    return QStyle::alignedRect(Qt::LeftToRight, horizontal | Qt::AlignVCenter, box,
                               cell.adjusted(3, 0, -3, 0));
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    const GridItemModel* model = m_view->grid().itemModel();
    const GridNode* node = model->nodeOf(index);
    const Grid::CellView view = m_view->grid().cellViewOf(node, index.column());
    const GridLook& look = view.look;
    const QRect rect = option.rect;

    // The layers below depend on their order, each drawn over the one before: ground, lines,
    // column mark, drop mark, content, focus frame. No path may return before the matching
    // restore, or this cell's pen and font would carry over to the next.
    painter->save();
    painter->fillRect(rect, view.selected ? look.selectedBackColour : look.backColour);
    painter->setPen(QColor(225, 225, 225));
    // A cell draws its bottom and right edges only; the neighbours above and to the left supply
    // the other two.
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->drawLine(rect.topRight(), rect.bottomRight());
    if (look.highlight == GridHighlight::Column) {
        QColor tint = m_view->grid().accentColour();
        // Partly transparent, so the ground just painted, selected or not, still shows through.
        tint.setAlpha(120);
        painter->fillRect(rect, tint);
        painter->setPen(QPen(Qt::black, 1));
        painter->drawLine(rect.topLeft(), rect.bottomLeft());
        painter->drawLine(rect.topRight(), rect.bottomRight());
    }

    // The test is on the node alone, not the column, so each cell of the row draws its stretch and
    // the two lines run along the whole row.
    if (node->id == m_view->dropHighlightId()) {
        painter->setPen(m_view->grid().accentColour().darker(160));
        painter->drawLine(rect.topLeft(), rect.topRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }

    QRect pictureRect;
    const QRect inner = cellTextRect(rect, view, &pictureRect);
    if (look.editKind == GridEditSettings::CheckBox) {
        const QRect box = checkBoxRect(rect, look.textAlignment);
        if (look.checkPicture) {
            if (!look.checkPicture->isNull())
                look.checkPicture->paint(painter, box);
        } else {
            QStyleOptionButton check;
            check.rect = box;
            check.state = QStyle::State_Enabled;
            check.state |= view.check == Qt::Checked            ? QStyle::State_On
                           : view.check == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                                : QStyle::State_Off;
            QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter,
                                                 m_view);
        }
    } else {
        if (!view.picture.isNull())
            view.picture.paint(painter, pictureRect);
        if (!view.text.isEmpty()) {
            const QFont font = look.fontOver(option.font);
            painter->setFont(font);
            painter->setPen(view.selected ? look.selectedTextColour : look.textColour);
            const GridCellText::Shown shown = m_shownTexts.of(view.text, font, inner.width());
            // Whatever a font draws wider than it measures stays in its own cell.
            painter->save();
            // Added to the clip already set: replacing that one would let the text paint outside
            // the area being redrawn.
            painter->setClipRect(rect, Qt::IntersectClip);
            painter->drawText(inner, int(look.textAlignment) | Qt::TextSingleLine, shown.text);
            painter->restore();
        }
    }

    if (m_view->hasFocus() && m_view->isCurrentCell(node, index.column())) {
        QStyleOptionFocusRect focus;
        // One pixel short at the right and bottom, which keeps the frame off the grid lines drawn
        // there.
        focus.rect = rect.adjusted(0, 0, -1, -1);
        focus.state = QStyle::State_Enabled | QStyle::State_HasFocus;
        focus.backgroundColor = look.backColour;
        QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, m_view);
    }
    painter->restore();
}

bool GridDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                             const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event && event->type() == QEvent::ToolTip && index.isValid()) {
        const GridNode* node = m_view->grid().itemModel()->nodeOf(index);
        const Grid::CellView cell = m_view->grid().cellViewOf(node, index.column());
        if (!cell.text.isEmpty() && cell.look.editKind != GridEditSettings::CheckBox) {
            // Uses the font and the text width that paint uses, so the tip and the drawing judge
            // by the same room.
            const QFontMetrics metrics(cell.look.fontOver(option.font));
            // Only as much of the value is measured as the cell could show.
            if (GridCellText::shown(cell.text, metrics, cellTextRect(option.rect, cell).width())
                    .cut) {
                QToolTip::showText(
                    event->globalPos(),
                    ShownText::tipAt(cell.text, QToolTip::font(), event->globalPos()),
                    view->viewport(), option.rect);
                return true;
            }
        }
    }
    // Cells not cut, check boxes and other help events go to the base class, which shows the
    // model's own tip if it has one.
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The taller of text and picture decides: a font 13 high asks for 17 and the picture for 18,
    // so the row gets 18. The width is a fixed hint that takes no account of the text.
    return QSize(40, std::max(QFontMetrics(option.font).height() + 4, kPictureSize.height() + 2));
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex& index) const
{
    QWidget* editor = makeEditor(parent, index);
    if (!editor)
        return nullptr;
    // The opening must exist before editorOpened goes out, since setEditorText passes over an
    // editor that has none.
    m_openings.insert(editor, {});
    // The object is already being destroyed here, so its pointer serves only as a key. Without the
    // removal, a later editor at the same address could meet an old entry.
    connect(editor, &QObject::destroyed, this, [this](QObject* gone) { m_openings.remove(gone); });
    // A text typed over with the same text is the user's too: it is read as typed. Editors set
    // their own text again as an edit ends (a number or a list on Return), so the typing is
    // kept as it happens.
    if (QLineEdit* box = textBoxOf(editor))
        connect(box, &QLineEdit::textEdited, this, [this, editor] {
            if (const auto opening = m_openings.find(editor); opening != m_openings.end())
                opening->typed = true;
        });
    emit const_cast<GridDelegate*>(this)->editorOpened(m_view->grid().itemModel()->rowOf(index),
                                                       index.column(), editor);
    return editor;
}

void GridDelegate::setEditorText(QWidget* editor, EditorText text)
{
    const auto opening = m_openings.find(editor);
    // The function is only stored here; setEditorData calls it, and only for a plain text box.
    if (opening != m_openings.end())
        opening->text = std::move(text);
}

QString GridDelegate::stateOf(const QWidget* editor)
{
    // Index and text both count, as two items may share a text, and typing can change the text
    // while the index stays. Item 2 showing "Oak" gives "2", a line break and "Oak".
    if (const auto* combo = qobject_cast<const QComboBox*>(editor))
        return QString::number(combo->currentIndex()) + QChar(u'\n') + combo->currentText();
    if (const auto* spin = qobject_cast<const QSpinBox*>(editor))
        return spin->text();
    if (const auto* date = qobject_cast<const DateBox*>(editor))
        return date->text();
    if (const auto* line = qobject_cast<const QLineEdit*>(editor))
        return line->text();
    return {};
}

bool GridDelegate::touched(const QWidget* editor) const
{
    // An editor without an opening counts as touched, so its value is written and not dropped. The
    // state comparison catches what neither flag does, such as a number stepped from 5 to 6 with
    // the arrows.
    const auto opening = m_openings.constFind(editor);
    return opening == m_openings.cend() || opening->chosen || opening->typed ||
           stateOf(editor) != opening->state;
}

QLineEdit* GridDelegate::textBoxOf(QWidget* editor)
{
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        return combo->lineEdit();
    if (auto* date = qobject_cast<DateBox*>(editor))
        return date->lineEdit();
    // QSpinBox keeps its lineEdit accessor protected, so the box is looked up as a child.
    if (qobject_cast<QSpinBox*>(editor))
        return editor->findChild<QLineEdit*>();
    return qobject_cast<QLineEdit*>(editor);
}

QWidget* GridDelegate::makeEditor(QWidget* parent, const QModelIndex& index) const
{
    const GridItemModel* model = m_view->grid().itemModel();
    const GridLook look = m_view->grid().lookOf(model->nodeOf(index), index.column());
    // Forcing text goes before the cell's own kind, so even a check box cell then gets a text box.
    const int kind = m_forceText ? int(GridEditSettings::Text) : look.editKind;
    switch (kind) {
    case GridEditSettings::CheckBox:
        return nullptr;
    case GridEditSettings::DropDown: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(look.typing);
        // Otherwise Return would add the typed text to the combo as an item with no key.
        combo->setInsertPolicy(QComboBox::NoInsert);
        if (look.list) {
            for (int i = 0; i < look.list->count(); ++i) {
                const auto& item = look.list->item(i);
                // The key goes along as item data: setEditorData finds the item by it and
                // setModelData writes it to the cell.
                combo->addItem(item.picture, item.text, item.key);
                if (item.backColour)
                    combo->setItemData(i, QBrush(*item.backColour), Qt::BackgroundRole);
            }
            if (look.list->heightPixels() > 0) {
                // The height is set in pixels, but a combo counts items. With a font 16 high a
                // line is 20, so 130 pixels show 6 items; a height below one line still shows 1.
                const int line = std::max(1, combo->fontMetrics().height() + 4);
                combo->setMaxVisibleItems(std::max(1, look.list->heightPixels() / line));
            }
        }
        // A choice is the end of the edit.
        connect(combo, &QComboBox::activated, this, [this, combo] {
            auto* self = const_cast<GridDelegate*>(this);
            // Set before commitData, which leads to setModelData: picking the item already shown
            // changes no state and would otherwise be dropped as untouched.
            if (const auto opening = m_openings.find(combo); opening != m_openings.end())
                opening->chosen = true;
            emit self->commitData(combo);
            emit self->closeEditor(combo);
        });
        // The popup waits for the event loop, because the view places and fills the combo only
        // after this method returns. With the combo as context, the call lapses if the combo is
        // deleted first.
        if (look.editStart == GridEditSettings::SingleClick)
            QTimer::singleShot(0, combo, &QComboBox::showPopup);
        return combo;
    }
    case GridEditSettings::WholeNumber: {
        auto* spin = new QSpinBox(parent);
        spin->setFrame(false);
        // A missing limit opens that end to the whole int range; left alone, a QSpinBox would stop
        // at 0 and 99.
        spin->setRange(look.minimum.value_or(std::numeric_limits<int>::min()),
                       look.maximum.value_or(std::numeric_limits<int>::max()));
        return spin;
    }
    case GridEditSettings::Date: {
        // A day that does not exist stays as typed; the cell keeps it refused.
        auto* edit = new DateBox(parent);
        edit->lineEdit()->setFrame(false);
        // The text box has the focus; the edit's keys and its leaving are the box's.
        edit->lineEdit()->installEventFilter(const_cast<GridDelegate*>(this));
        if (!DateFormats::shortPattern().isEmpty())
            edit->setDisplayFormat(DateFormats::shortPattern());
        return edit;
    }
    default: {
        auto* line = new QLineEdit(parent);
        line->setFrame(false);
        // A forced text box has no limit, since setMaxLength would cut a longer text as it is
        // filled in.
        if (look.maxLength && !m_forceText)
            line->setMaxLength(*look.maxLength);
        return line;
    }
    }
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QVariant value = index.data(Qt::EditRole);
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // A key that no item has gives -1, which leaves the combo with nothing chosen; if it takes
        // typing, it shows the kept value as text.
        combo->setCurrentIndex(combo->findData(GridFormat::plainText(value)));
        if (combo->isEditable() && combo->currentIndex() < 0)
            combo->setEditText(GridFormat::plainText(value));
    } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        double number = 0;
        // A value that is no number opens as 0, 7.9 opens as 7, and the spin box pulls the result
        // into its range.
        spin->setValue(GridFormat::toNumber(value, &number) ? int(number) : 0);
    } else if (auto* date = qobject_cast<DateBox*>(editor)) {
        const GridItemModel* items = m_view->grid().itemModel();
        // A refused text comes back as typed, to be corrected; the other branch can show only a
        // day.
        if (GridTypedDates::refused(m_view->grid(), items->rowOf(index), index.column())) {
            date->setText(value.toString());
        } else {
            const QDate d = GridFormat::toDate(value);
            date->setDate(d.isValid() ? d : Clock::today());
        }
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        const auto opening = m_openings.constFind(editor);
        line->setText(opening != m_openings.cend() && opening->text ? opening->text(value)
                                                                    : GridFormat::plainText(value));
    }
    // Must stay last: the state is what the editor made of the value, so a fraction cut off or
    // today shown for a blank is no edit. Filling the editor again renews the state but leaves
    // chosen and typed as they are.
    if (const auto opening = m_openings.find(editor); opening != m_openings.end())
        opening->state = stateOf(editor);
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const
{
    // Opening an editor and leaving it is no edit: a value shown in another form than it is
    // kept in (a key by its item's name, a day without its time, a blank as today) stays whole.
    if (!touched(editor))
        return;
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        if (combo->isEditable()) {
            // A typed text names the item of that text (the one shown, where two items share
            // it), or stands for itself.
            const bool asChosen = combo->currentIndex() >= 0 &&
                                  combo->itemText(combo->currentIndex()) == combo->currentText();
            // With two items "Oak", keys 1 and 7, and the second one shown, key 7 is written;
            // findText alone would give key 1. "oak" matches neither and is written as it stands.
            const int item = asChosen ? combo->currentIndex()
                                      : combo->findText(combo->currentText(),
                                                        Qt::MatchExactly | Qt::MatchCaseSensitive);
            model->setData(index,
                           item >= 0 ? combo->itemData(item).toString() : combo->currentText());
        } else if (combo->currentIndex() >= 0) {
            // With nothing chosen there is no write, so a key missing from the list stays in the
            // cell.
            model->setData(index, combo->currentData().toString());
        }
    } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        // Reads in any text typed but not yet taken up, so that value() is the number on show.
        spin->interpretText();
        model->setData(index, spin->value());
    } else if (auto* date = qobject_cast<DateBox*>(editor)) {
        Grid& grid = m_view->grid();
        const int row = grid.itemModel()->rowOf(index);
        if (date->refusal() == DateBox::Refusal::Taken) {
            // Look first, value second, here and in the other branch: whatever setData sets off
            // then finds the look that goes with the new value.
            GridTypedDates::markTaken(grid, row, index.column());
            model->setData(index, date->date());
        } else {
            // A cleared box leaves the mask's separators, which are no text the user typed.
            const QString typed = date->isBlank() ? QString() : date->text();
            GridTypedDates::markRefused(grid, row, index.column(), typed,
                                        date->refusal() == DateBox::Refusal::YearNotKept
                                            ? GridTypedDates::Why::YearNotKept
                                            : GridTypedDates::Why::NotADay);
            // Handed over as a text, since refused asks for a string in the cell besides the mark.
            model->setData(index, typed);
        }
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        model->setData(index, line->text());
    }
}

bool GridDelegate::eventFilter(QObject* editor, QEvent* event)
{
    if (qobject_cast<DateBox*>(editor)) {
        // A key reaching a date box was passed on by its text box, which has already answered.
        if (event->type() == QEvent::KeyPress)
            return false;
    } else if (auto* box = qobject_cast<DateBox*>(editor->parent());
               box && editor == box->lineEdit()) {
        // Once the edit has ended the view takes the focus back from the box it closes.
        if (!m_view->editing())
            return false;
        // From here the date box stands in for its text box: the base class commits and closes the
        // widget it is given, and that must be the editor the view knows.
        editor = box;
    }
    // Sent before the base class acts on the key, so listeners hear of Return or Escape before it
    // ends the edit.
    if (event->type() == QEvent::KeyPress)
        emit m_view->editorKeyPressed(static_cast<QKeyEvent*>(event)->key());
    return QStyledItemDelegate::eventFilter(editor, event);
}

void GridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex&) const
{
    QRect rect = option.rect;
    // The top stays put, so an editor 24 high in a row of 18 reaches 6 pixels into the row below.
    rect.setHeight(std::max(rect.height(), editor->sizeHint().height()));
    // A date is typed whole even in a narrow column.
    if (qobject_cast<DateBox*>(editor))
        rect.setWidth(std::max(rect.width(), editor->minimumSizeHint().width()));
    editor->setGeometry(rect);
}
