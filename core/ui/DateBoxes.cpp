/*
 * Searches a window for the first date or time the user gave that cannot be taken, and words the
 * refusal. The search runs through date boxes, then time boxes, then the cells of lists, and stops
 * at the first hit, which travels as a Found with its message, tip and the widget to focus. The
 * public queries each run that same search afresh and pick one part of the result, so they agree
 * as long as the window is unchanged. takenOrSay also shows the message and leads the user to the
 * place. Refused pastes in a PastedDateEdit take a separate way, by signal.
 */
#include "core/ui/DateBoxes.h"

#include "core/Dialogs.h"
#include "core/TypedNumbers.h"
#include "core/ui/EventGuard.h"
#include "platform/base/ShownText.h"
#include "platform/datepicker/ui/DateBox.h"
#include "platform/datepicker/ui/DatePicker.h"
#include "platform/datepicker/ui/PastedDateEdit.h"
#include "platform/datepicker/ui/TimeBox.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridTypedDates.h"
#include "platform/grid/ui/GridView.h"

#include <QLabel>
#include <QRegularExpression>
#include <QWidget>
#include <optional>

namespace DateBoxes {
namespace {

// The box's name as the user reads it: the caption the window gives it, else its label's text
// without the mnemonic and colon.
QString captionOf(const QWidget& window, const QWidget& box)
{
    // The accessible name wins over any label. Without one, the label must have the box as its
    // buddy, and a box with neither is called "date", a time box included.
    if (!box.accessibleName().isEmpty())
        return box.accessibleName();
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->buddy() != &box)
            continue;
        QString text = label->text();
        // Drops each ampersand that no other follows, so a doubled one leaves one behind: "Terms
        // && &fees:" becomes "Terms & fees:", and the colon goes below.
        text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        text = text.trimmed();
        if (text.endsWith(QLatin1Char(':')))
            text.chop(1);
        return text.trimmed();
    }
    return QStringLiteral("date");
}

// A text the user gave, as a message quotes it: on one line and short, so that the reason after it
// shows.
QString quoted(const QString& given)
{
    return ShownText::oneLine(given, ShownText::kQuoteCharacters);
}

// A picker that may hold no day answers for its own box: unticked, it holds none on purpose.
DateBox::Refusal refusalOf(const DateBox& box)
{
    // Inside a DatePicker the picker decides whether there is anything to refuse, and the box only
    // gives the reason. When the picker refuses but the box finds nothing wrong, NotADay stands
    // in, so that the refusal is not lost. A box without a picker is passed over while disabled.
    if (const auto* picker = qobject_cast<const DatePicker*>(box.parentWidget())) {
        if (!picker->typedNotADate())
            return DateBox::Refusal::Taken;
        const DateBox::Refusal why = box.refusal();
        return why == DateBox::Refusal::Taken ? DateBox::Refusal::NotADay : why;
    }
    return box.isEnabled() ? box.refusal() : DateBox::Refusal::Taken;
}

// The first place of the window holding a date text it does not take, in the user's words.
struct Found
{
    QWidget* focus = nullptr; // the box, or the list
    QString title;
    QString message;
    QString tip;
    // Set only for a cell of a list, together with row; takenOrSay then makes that row current.
    // For a box they stay null and -1.
    GridView* list = nullptr;
    int row = -1;
};

const QString kTypeADay =
    QStringLiteral("Type a day of the calendar or pick one from the calendar.");
const QString kYearNotKeptTitle = QStringLiteral("Year not kept");
// The end of a sentence that the caller begins with the box or cell and "has", so it starts in
// lower case and needs the space before it.
const QString kYearNotKept = QStringLiteral(
    "a year before 100, which no date can be kept with. Type the year with all its digits or "
    "pick the day from the calendar.");
const QString kYearNotKeptTip = QStringLiteral(
    "holds a year before 100: type the year in full or pick the day from the calendar.");

// A day before the box's first or after its last, with the day it may not pass.
Found outsideRange(const DateBox& box, QWidget* shown, const QString& caption, bool early)
{
    // With early set, a box captioned Start holding "01/03/2024" and a minimum shown as 05/03/2024
    // reads: The Start "01/03/2024" is before 05/03/2024, the first day it can be. The article
    // follows the last word: "a later" or "an earlier". All values go in with a single arg call,
    // so a percent sign in the caption or the typed text is not mistaken for a place marker.
    const QString limit =
        (early ? box.minimumDate() : box.maximumDate()).toString(box.displayFormat());
    const QString side = early ? QStringLiteral("before") : QStringLiteral("after");
    const QString end = early ? QStringLiteral("first") : QStringLiteral("last");
    const QString other = early ? QStringLiteral("later") : QStringLiteral("earlier");
    return Found{
        .focus = shown,
        .title = early ? QStringLiteral("Date too early") : QStringLiteral("Date too late"),
        .message = QStringLiteral("The %1 \"%2\" is %3 %4, the %5 day it can be. Type "
                                  "a%6 %7 day or pick one from the calendar.")
                       .arg(caption, box.text(), side, limit, end,
                            early ? QString() : QStringLiteral("n"), other),
        .tip = QStringLiteral("The %1 box holds a day %2 %3, the %4 day it can be: type "
                              "a%5 %6 one or pick one from the calendar.")
                   .arg(caption, side, limit, end, early ? QString() : QStringLiteral("n"), other)};
}

std::optional<Found> boxFound(const QWidget& window)
{
    // The tests below run from the particular to the general: range, year, lost paste, lost
    // typing. What none of them catches is reported at the end as no date at all, so a new kind of
    // refusal needs its own test before that.
    for (DateBox* box : window.findChildren<DateBox*>()) {
        const DateBox::Refusal why = refusalOf(*box);
        if (why == DateBox::Refusal::Taken)
            continue;
        // A list's cell editor is weighed by its cell.
        if (qobject_cast<GridView*>(box->parentWidget() ? box->parentWidget()->parentWidget()
                                                        : nullptr))
            continue;
        // Inside a picker, the picker stands for the box: its caption is looked up and it gets the
        // focus, while the text and the reason still come from the box.
        QWidget* shown = box;
        if (auto* picker = qobject_cast<DatePicker*>(box->parentWidget()))
            shown = picker;
        const QString caption = captionOf(window, *shown);
        if (why == DateBox::Refusal::BeforeMinimum || why == DateBox::Refusal::AfterMaximum)
            return outsideRange(*box, shown, caption, why == DateBox::Refusal::BeforeMinimum);
        if (why == DateBox::Refusal::YearNotKept) {
            return Found{.focus = shown,
                         .title = kYearNotKeptTitle,
                         .message = QStringLiteral("The %1 \"%2\" has ").arg(caption, box->text()) +
                                    kYearNotKept,
                         .tip = QStringLiteral("The %1 box ").arg(caption) + kYearNotKeptTip};
        }
        // Must come before the general TypingLost case, which would otherwise swallow it: both
        // share the reason, and only a remembered paste tells them apart. The paste is quoted
        // rather than the box's text, since the box does not hold it.
        if (why == DateBox::Refusal::TypingLost && !box->lostPaste().isEmpty()) {
            return Found{
                .focus = shown,
                .title = QStringLiteral("Not the date pasted"),
                .message = QStringLiteral("The %1 box cannot take \"%2\" as pasted: it is no date "
                                          "in the box's order, %3. Paste or type the date in "
                                          "that order, or pick one from the calendar.")
                               .arg(caption, quoted(box->lostPaste()), box->order()),
                .tip = QStringLiteral("The %1 box does not hold the date pasted: paste or type "
                                      "it as %2, or pick one from the calendar.")
                           .arg(caption, box->order())};
        }
        // A blank box is named without a quotation, since there is no text to show. The message
        // asks for the whole date again because what the box holds now may be only a part of what
        // was typed.
        if (why == DateBox::Refusal::TypingLost) {
            return Found{
                .focus = shown,
                .title = QStringLiteral("Not the date typed"),
                .message =
                    (box->isBlank() ? QStringLiteral("The %1 box").arg(caption)
                                    : QStringLiteral("The %1 \"%2\"").arg(caption, box->text())) +
                    QStringLiteral(" is not all that was typed: some of the typing had no "
                                   "place in the box. Type the date from the start of the "
                                   "box or over its whole text, or pick one from the "
                                   "calendar."),
                .tip = QStringLiteral("The %1 box does not hold all that was typed: type the "
                                      "date again or pick one from the calendar.")
                           .arg(caption)};
        }
        // The mask's separators alone are no text the user would recognise as typed.
        const QString what =
            box->isBlank()
                ? QStringLiteral("The %1 box is empty. ").arg(caption)
                : QStringLiteral("The %1 \"%2\" is not a date. ").arg(caption, box->text());
        // Takes NotADay, including the one that refusalOf puts in for a picker, and any reason not
        // handled above.
        return Found{.focus = shown,
                     .title = QStringLiteral("Not a date"),
                     .message = what + kTypeADay,
                     .tip = QStringLiteral("The %1 box holds no day of the calendar: type one or "
                                           "pick one from the calendar.")
                                .arg(caption)};
    }
    return std::nullopt;
}

std::optional<Found> timeBoxFound(const QWidget& window)
{
    // Works like the date boxes but with no picker to ask: a disabled box counts as taken, and the
    // box itself gives the reason.
    for (TimeBox* box : window.findChildren<TimeBox*>()) {
        const TimeBox::Refusal why = box->isEnabled() ? box->refusal() : TimeBox::Refusal::Taken;
        if (why == TimeBox::Refusal::Taken)
            continue;
        const QString caption = captionOf(window, *box);
        // One tip serves all three outcomes below; only the title and message tell a lost paste,
        // lost typing and a wrong time apart.
        const QString tip = QStringLiteral("The %1 box holds no time of day: type one as %2.")
                                .arg(caption, box->form());
        // As with dates, the paste case has to be tested before the plain TypingLost one.
        if (why == TimeBox::Refusal::TypingLost && !box->lostPaste().isEmpty())
            return Found{.focus = box,
                         .title = QStringLiteral("Not the time pasted"),
                         .message = QStringLiteral("The %1 box cannot take \"%2\" as pasted: it "
                                                   "is no time of day as %3. Paste or type the "
                                                   "time in that form.")
                                        .arg(caption, quoted(box->lostPaste()), box->form()),
                         .tip = tip};
        if (why == TimeBox::Refusal::TypingLost)
            return Found{.focus = box,
                         .title = QStringLiteral("Not the time typed"),
                         .message = QStringLiteral("The %1 \"%2\" is not all that was typed: "
                                                   "some of the typing had no place in the box. "
                                                   "Type the time again as %3.")
                                        .arg(caption, box->text(), box->form()),
                         .tip = tip};
        return Found{.focus = box,
                     .title = QStringLiteral("Not a time"),
                     .message = QStringLiteral("The %1 \"%2\" is not a time of day. Type it as "
                                               "%3.")
                                    .arg(caption, box->text(), box->form()),
                     .tip = tip};
    }
    return std::nullopt;
}

std::optional<Found> cellFound(const QWidget& window)
{
    // GridTypedDates names at most one cell per list, and a list without a refused cell lets the
    // search go on to the next.
    for (GridView* view : window.findChildren<GridView*>()) {
        Grid& grid = view->grid();
        const auto place = GridTypedDates::firstRefused(grid);
        if (!place)
            continue;
        // The column is taken from the level the row belongs to, since the same column number can
        // mean another column on another level. A column without a caption is called "Date".
        QString caption = grid.columnLevelOfRow(place->row).column(place->column).caption();
        if (caption.isEmpty())
            caption = QStringLiteral("Date");
        const QString where = TypedNumbers::cellPlace(caption, place->row);
        const QString typed = grid.cell(place->row, place->column).text();
        // The year message quotes the cell's text, so it needs one; an empty cell falls through to
        // the message that says it is empty.
        if (!typed.isEmpty() && place->why == GridTypedDates::Why::YearNotKept)
            return Found{.focus = view,
                         .title = kYearNotKeptTitle,
                         .message =
                             QStringLiteral("The %1 holds \"%2\": it has ").arg(where, typed) +
                             kYearNotKept,
                         .tip = QStringLiteral("The %1 ").arg(where) + kYearNotKeptTip,
                         .list = view,
                         .row = place->row};
        return Found{.focus = view,
                     .title = QStringLiteral("Not a date"),
                     .message = (typed.isEmpty()
                                     ? QStringLiteral("The %1 is empty. ").arg(where)
                                     : QStringLiteral("The %1 holds \"%2\", which is not a date. ")
                                           .arg(where, typed)) +
                                kTypeADay,
                     .tip = QStringLiteral("The %1 holds no day of the calendar: type one or "
                                           "pick one from the calendar.")
                                .arg(where),
                     .list = view,
                     .row = place->row};
    }
    return std::nullopt;
}

// The order decides what the user hears first: a refused date box hides a refused time box or cell
// until it is put right.
std::optional<Found> found(const QWidget& window)
{
    if (auto box = boxFound(window))
        return box;
    if (auto box = timeBoxFound(window))
        return box;
    return cellFound(window);
}

} // namespace

// Null when nothing in the window is refused; for a cell it is the list, not the cell's editor.
QWidget* firstRefused(const QWidget& window)
{
    const auto place = found(window);
    return place ? place->focus : nullptr;
}

// Empty when nothing is refused, so a caller can test the text itself.
QString refusal(const QWidget& window)
{
    const auto place = found(window);
    return place ? place->message : QString();
}

QString refusalTip(const QWidget& window)
{
    const auto place = found(window);
    return place ? place->tip : QString();
}

// True without any message when nothing is refused, so it can stand as the condition before a
// save. On false the user has already been told, and the caller need only stop.
bool takenOrSay(const QWidget& window)
{
    const auto place = found(window);
    if (!place)
        return true;
    Dialogs::inform(place->title, place->message, Dialogs::Icon::Warning);
    // The refused row becomes current before the list gets the focus, so the user lands on the row
    // the message named.
    if (place->list)
        place->list->grid().setCurrentRow(place->row);
    place->focus->setFocus(Qt::OtherFocusReason);
    return false;
}

// To be called once for a box: each call adds a connection, and a second one would show the
// message twice for one paste.
void sayRefusedPastes(PastedDateEdit& box)
{
    // The box is also the connection's context, so the connection goes with it and the captured
    // reference is not used after its end. The queued delivery lets the paste finish first: the
    // message opens from the event loop, not inside the box's own handling of the paste.
    QObject::connect(
        &box, &PastedDateEdit::pasteRefused, &box,
        [&box](const QString& pasted) {
            EventGuard::run([&] {
                const QString what =
                    box.showsMonthOnly() ? QStringLiteral("month") : QStringLiteral("date");
                // The example of the right form is the date the box holds now, written in its own
                // locale and display format, so it matches what the user sees. A box showing only
                // months speaks of a month throughout.
                Dialogs::inform(
                    QStringLiteral("Not the %1 pasted").arg(what),
                    QStringLiteral("The %1 box cannot take \"%2\" as pasted: it is no %3 as the "
                                   "box shows one, \"%4\". Paste or type the %3 in that form, or "
                                   "pick one from the calendar.")
                        .arg(captionOf(*box.window(), box), quoted(pasted), what,
                             box.locale().toString(box.date(), box.displayFormat())),
                    Dialogs::Icon::Warning);
                box.setFocus(Qt::OtherFocusReason);
            });
        },
        Qt::QueuedConnection);
}

} // namespace DateBoxes
