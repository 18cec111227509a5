#include "tests/support/CellEditorLeaving.h"

#include "platform/datepicker/ui/DateBox.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/ui/GridDelegate.h"
#include "platform/grid/ui/GridView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

namespace CellEditorLeaving {
namespace {

// The editor the view opens while `act` runs; null when it opens none.
template <typename Act> QWidget* openedBy(GridView& view, Act act)
{
    QPointer<QWidget> opened;
    QObject context;
    if (auto* delegate = qobject_cast<GridDelegate*>(view.itemDelegate()))
        QObject::connect(delegate, &GridDelegate::editorOpened, &context,
                         [&opened](int, int, QWidget* editor) { opened = editor; });
    act();
    QCoreApplication::processEvents();
    return opened;
}

void settle()
{
    QCoreApplication::processEvents();
    // A closed editor goes now, so that the next edit finds its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QWidget* keysTarget(QWidget* editor)
{
    QLineEdit* box = textBox(editor);
    return box ? static_cast<QWidget*>(box) : editor;
}

} // namespace

const char* nameOf(Leave how)
{
    switch (how) {
    case Leave::Return:
        return "Return";
    case Leave::Tab:
        return "Tab";
    case Leave::ClickElsewhere:
        return "a click elsewhere";
    case Leave::Escape:
        return "Escape";
    }
    return "?";
}

QLineEdit* textBox(QWidget* editor)
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        return line;
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        return combo->lineEdit();
    if (auto* date = qobject_cast<DateBox*>(editor))
        return date->lineEdit();
    if (qobject_cast<QAbstractSpinBox*>(editor))
        return editor->findChild<QLineEdit*>();
    return nullptr;
}

QWidget* open(GridView& view, int row, int column)
{
    Grid& grid = view.grid();
    grid.flushView();
    const QModelIndex index = grid.itemModel()->indexOfRow(row, column);
    if (!index.isValid())
        return nullptr;
    view.scrollTo(index);
    QWidget* editor = openedBy(view, [&] {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                          view.visualRect(index).center());
    });
    // A cell that opens on a click in the current cell: the click made it current.
    if (!editor && !view.editing())
        editor = openedBy(view, [&] {
            QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                              view.visualRect(index).center());
        });
    if (!editor && !view.editing())
        editor = openedBy(view, [&] { QTest::keyClick(&view, Qt::Key_F2); });
    // A list that drops down as it opens is closed again, its item unchanged.
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        combo->hidePopup();
    return editor;
}

bool retype(QWidget* editor)
{
    QLineEdit* box = textBox(editor);
    if (!box)
        return false;
    const QString shown = box->text();
    QString keys;
    for (const QChar c : shown) {
        if (box->inputMask().isEmpty() || c.isLetterOrNumber())
            keys += c;
    }
    box->selectAll();
    if (box->inputMask().isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        box->setCursorPosition(0);
    QTest::keyClicks(box, keys);
    return true;
}

void leave(GridView& view, QWidget* editor, Leave how)
{
    const QPointer<QWidget> open = editor;
    QWidget* target = keysTarget(editor);
    QWidget* next = openedBy(view, [&] {
        switch (how) {
        case Leave::Return:
            QTest::keyClick(target, Qt::Key_Return);
            break;
        case Leave::Tab:
            QTest::keyClick(target, Qt::Key_Tab);
            break;
        case Leave::Escape:
            QTest::keyClick(target, Qt::Key_Escape);
            break;
        case Leave::ClickElsewhere: {
            // The list takes the focus, as a click on another control gives it; where the
            // platform moves no focus, the editor is told it lost it.
            view.setFocus(Qt::MouseFocusReason);
            QCoreApplication::processEvents();
            if (open && QApplication::focusWidget() != target) {
                QFocusEvent lost(QEvent::FocusOut, Qt::MouseFocusReason);
                QApplication::sendEvent(target, &lost);
            }
            break;
        }
        }
    });
    settle();
    if (next && view.editing())
        QTest::keyClick(keysTarget(next), Qt::Key_Escape);
    settle();
}

} // namespace CellEditorLeaving
