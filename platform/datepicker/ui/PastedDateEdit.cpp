#include "platform/datepicker/ui/PastedDateEdit.h"

#include "platform/datepicker/ui/PasteMenu.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

namespace {

// A text's fields as they are compared: letters in one case, numbers without their leading zeros
// ("04/03/2015" and "4/3/2015" read alike, "31/02/2015" and "28/02/2015" do not).
QString fieldsOf(const QString& text)
{
    QString fields;
    bool inNumber = false;
    for (const QChar c : text.toLower()) {
        if (c == u'0' && !inNumber)
            continue;
        inNumber = c.isDigit();
        fields += c;
    }
    return fields;
}

} // namespace

PastedDateEdit::PastedDateEdit(QWidget* parent) : QDateEdit(parent)
{
    lineEdit()->installEventFilter(this);
}

bool PastedDateEdit::showsMonthOnly() const
{
    return !(displayedSections() & DaySection);
}

qsizetype PastedDateEdit::longestText() const
{
    qsizetype longest = 0;
    for (int month = 1; month <= 12; ++month)
        longest =
            std::max(longest, locale().toString(QDate(2000, month, 28), displayFormat()).size());
    return longest;
}

std::optional<QDate> PastedDateEdit::read(const QString& text) const
{
    // '-' and '.' stand for the box's own separator, as in the program's other date boxes.
    QString own = text;
    static const QString separators = QStringLiteral("/-.");
    for (const QChar separator : separators) {
        if (!displayFormat().contains(separator))
            continue;
        for (const QChar other : separators)
            own.replace(other, separator);
        break;
    }
    const QDate day = dateTimeFromText(own).date();
    if (!day.isValid() || day < minimumDate() || day > maximumDate())
        return std::nullopt;
    // Only the day its fields say: the reader puts a day past its month's end back to the
    // month's last one.
    if (fieldsOf(locale().toString(day, displayFormat())) != fieldsOf(own))
        return std::nullopt;
    return day;
}

void PastedDateEdit::pasteText(const QString& text)
{
    const QString pasted = text.trimmed();
    if (isReadOnly() || pasted.isEmpty())
        return;
    // A text longer than any the box shows is no date of it, and is not read at all.
    const std::optional<QDate> day = pasted.size() > longestText() ? std::nullopt : read(pasted);
    if (!day) {
        emit pasteRefused(pasted);
        return;
    }
    setDate(*day);
    selectAll();
}

void PastedDateEdit::pasteFrom(QClipboard::Mode mode)
{
    pasteText(QGuiApplication::clipboard()->text(mode));
}

void PastedDateEdit::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::Paste) {
        pasteFrom(QClipboard::Clipboard);
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

void PastedDateEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // The line edit's menu with the box's steps, as Qt's box shows it, its Paste read whole.
    QMenu* menu = lineEdit()->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    PasteMenu::takeOver(*menu, *lineEdit(), [this] { pasteFrom(QClipboard::Clipboard); });
    menu->addSeparator();
    QAction* up = menu->addAction(tr("&Step up"));
    up->setEnabled(stepEnabled() & StepUpEnabled);
    connect(up, &QAction::triggered, this, [this] { stepBy(1); });
    QAction* down = menu->addAction(tr("Step &down"));
    down->setEnabled(stepEnabled() & StepDownEnabled);
    connect(down, &QAction::triggered, this, [this] { stepBy(-1); });
    menu->popup(event->globalPos());
    event->accept();
}

bool PastedDateEdit::eventFilter(QObject* watched, QEvent* event)
{
    // The middle button pastes the selection where the line edit is clicked.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton &&
        QGuiApplication::clipboard()->supportsSelection()) {
        if (!isReadOnly())
            pasteFrom(QClipboard::Selection);
        return true;
    }
    return QDateEdit::eventFilter(watched, event);
}
