#include "tests/sweep/SweepAnswers.h"

#include <algorithm>
#include <vector>

namespace sweeptest {
namespace {

// Boxes with a critical or warning icon that rightly come where the sweep goes: their title (any
// when empty), a part of their text, and why they are right.
struct ExpectedBox
{
    const char* title;
    const char* text;
    const char* why;
};
const std::vector<ExpectedBox> kExpectedBoxes = {
    {"Organisation", "\"Organisation\" on the General tab is empty.",
     "the options' OK with the school's name left empty"},
    {"Class not found", "You have not selected a valid day and time for this class",
     "a member number typed in the month before a lesson is chosen"},
    {"Mandatory field", "A ", "a member's required field left empty, asked what is wrong"},
    {"No Cashdrawer", "There is no cashdraw currently configured",
     "the drawer opened where none is set up"},
    {"Not a date", " box is empty. Type a day of the calendar",
     "OK with a required date box left empty"},
    {"", "which is not a whole number.", "letters typed into a box of whole numbers"},
    {"Not the date typed", "is not all that was typed",
     "a letter typed into a date box, or a digit past its end, then OK"},
    {"Not the time typed", "is not all that was typed",
     "a letter typed into a time box's digits, or a digit past its end, then OK"},
    {"Not a time", "is not a time of day.", "a time box's fields typed into no time, then OK"},
    {"Not the date pasted", "as pasted: it is no date as the box shows one",
     "the clipboard's text pasted into the month window's month"},
    {"Not the month pasted", "as pasted: it is no month as the box shows one",
     "the clipboard's text pasted into a payment rule's locked month"},
    {"", "which is not an amount of money.",
     "letters typed into an amount, then the window closed or saved"},
    {"Calculate based on last ... days", "is empty.",
     "an art saved with its rating days left empty"},
    {"Report Template", "is not a report layout or mail-merge document of the reports folder",
     "a report's file name typed that names no layout"},
    {"Save Changes?", "The current changes are not saved",
     "a purchase order printed while it has unsaved changes"},
    {"Order Locked", "You cannot modify an order that has already been sent.",
     "Delete on the lines of an order already sent"},
    {"Cannot Remove Member", "you need to remove this person from the contract requirement",
     "Delete on the member a contract is signed for"},
    {"Unable to delete event", "No event selected.", "Cancel the event with no event listed"},
    {"Cannot Cancel Event", "there are people listed against it",
     "Cancel the event a member was dropped on"},
    {"No Matches", "Person not known", "a member number typed in the month that no member has"},
    {"Mail Server", "Enter the ", "OK on the mail server with a box empty or no address in it"},
    {"Grading Event",
     "The grading event was not saved: ", "Yes to saving an event with a required box left empty"},
    {"Sign Contract",
     "The contract was not signed: ", "Yes to signing with a required choice left open"},
    {"Incorrectly Configured Reports", "At least one report has not been configured",
     "Yes to saving a class time with a report row added and left empty"},
    {"No event selected", "You have not selected an event.",
     "a member dropped on the events where no event is chosen"},
    {"Not a fee", "You can only drop fee items on this list.",
     "a member dropped on a package's discounts, which take fee items"},
};

// What a Yes (or OK) to each question may change in the school's file: the tables its text
// speaks of, by the question's title and, where one title asks of different things, the
// windows (rows) that ask it; a change elsewhere fails.
struct YesChange
{
    const char* title;
    const char* tables;       // separated by '|'
    const char* windows = ""; // separated by '|'; "": any
};
const std::vector<YesChange> kYesChanges = {
    {"Confirm Deletion", "Fee Groups"},         // a package
    {"Event Cancellation", "grading calendar"}, // the grading event
    {"Confirm new family", "family"},
    {"Save Changes?", "views"}, // the planner's saved views, as Rename/Delete Views asks
    {"Confirm Deletion", "Contract Type", "packages"},
    {"Confirm Deletion", "reportfolders|reports|reporttables", "reports"},
    // "Save changes to ...?": the window's own record.
    {"Save Changes", "item types|item stock", "item|new item"},
    {"Save Changes", "External Suppliers", "supplier|new supplier"},
    {"Save Changes", "reports|reporttables", "report definition|new report definition"},
};

} // namespace

bool expectedBox(const Dialogs::Message& message)
{
    return std::any_of(kExpectedBoxes.cbegin(), kExpectedBoxes.cend(), [&](const ExpectedBox& box) {
        return (!*box.title || message.title == QLatin1String(box.title)) &&
               message.text.contains(QLatin1String(box.text));
    });
}

QStringList tablesAYesMayChange(const QString& question, const QString& window)
{
    QStringList allowed;
    for (const YesChange& change : kYesChanges) {
        const QStringList windows = QString::fromLatin1(change.windows).split(QLatin1Char('|'));
        if (question == QLatin1String(change.title) &&
            (!*change.windows || windows.contains(window)))
            allowed << QString::fromLatin1(change.tables).split(QLatin1Char('|'));
    }
    return allowed;
}

} // namespace sweeptest
