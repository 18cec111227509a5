// The frame every record window is built on (member, transaction, purchase order, item,
// supplier, class time, holiday, grading event, art, report definition, options, location, fee
// and contract editors): the close with its save question and the unsaved check, Escape as the
// window's Cancel, the save guard, and the size limit and saved layout of the window's kind. A
// window derives from its widget (QWidget or QDialog) first and from the frame after it, hands its
// close event to closeRecord() and gives its save and its words through the hooks.
#pragma once

#include "core/Dialogs.h"
#include "core/ui/UnsavedWork.h"
#include "lists/ui/cLimitWindowSize.h"

#include <QPointer>
#include <QString>
#include <memory>

class QCloseEvent;
class QLoggingCategory;
class QWidget;
class cformdefault;

class RecordFrame : public UnsavedWork
{
public:
    // The question closing asks while something is unsaved; its buttons are Yes, No and Cancel.
    struct CloseQuestion
    {
        QString title = QStringLiteral("Save Changes");
        QString text;
        Dialogs::Icon icon = Dialogs::Icon::None;
        Dialogs::Button defaultButton = Dialogs::NoButton;
    };

    // With unsaved changes, asks the close question: Yes saves through the save guard (a save
    // that fails keeps the window and what the user typed), No drops the changes, Cancel keeps
    // them. False: the window stays open.
    bool mayclose() override;
    // The save guard: the window's save, with an error shown once and logged; false when it
    // raised or refused, or a date box holds a typed text that is no day (said first), and the
    // window keeps what the user typed.
    bool saveGuarded();
    // Closes the window without the question: after its own OK has saved (a dialog then ends
    // Accepted), or its Cancel has dropped the changes.
    void closeWithoutAsking(bool accepted = false);

    // The usual question: its opening words, then the record's name and the ending given.
    static QString saveChangesTo(const QString& nameAndEnding);

    // The first of the window's date boxes whose typed text it does not take (no day, or a day
    // before its first), named by the caption the window gives it (its accessible name) or its
    // label: "The Date of Birth "31/02/1985" is not a date. ..."; empty when every date box
    // holds a day or nothing. The box keeps its last day, which must never be saved in the typed
    // text's place.
    QString typedNonDay() const;
    // The same for a disabled Save's tip, without the typed text (a box tells its window only
    // when its text stops or starts being a day): "The Sent box holds no day of the calendar...".
    QString nonDayTip() const;
    // Says typedNonDay() in a "Not a date" message and puts the cursor in that box; false when
    // there was one.
    bool datesOrSay() const;

protected:
    // `window` is the window itself; `log` names the subsystem in the guard's log lines.
    RecordFrame(QWidget* window, const QLoggingCategory& log);
    ~RecordFrame() override;
    RecordFrame(const RecordFrame&) = delete;
    RecordFrame& operator=(const RecordFrame&) = delete;

    // Once the window is marked with its kind: the kind's minimum size and, with withSavedLayout,
    // the kind's stored size in place of the size the window has now.
    void frameWindow(bool withSavedLayout = false);
    // The kind's stored layout; null without a saved layout.
    cformdefault* savedLayout() const { return m_layout.get(); }
    const QLoggingCategory& log() const { return m_log; }

    // A save would only fail (the file takes no writes) or nobody is there to answer: the
    // changes go, the user told once which window lost them; true then. A window's own
    // mayclose() asks this before any question or check of its own.
    bool closesUnasked();
    // The changes cannot be saved as they stand (`why` says what to put right): closing may only
    // drop them. Says so, OK going on and dropping them, Cancel keeping the window open; true
    // when they went.
    bool closesWithoutSaving(const QString& why);

    // The window's close event: asked as mayclose() does (unless closing without asking), then
    // recordClosed() runs; a dialog ends (Accepted when its record was saved), and unless its
    // owner ends it (a dialog without Qt::WA_DeleteOnClose) the window leaves the lists of
    // loaded windows and is deleted.
    void closeRecord(QCloseEvent* event);

    // The hooks a window gives, with unsavedChanges() of UnsavedWork.
    virtual CloseQuestion closeQuestion() const = 0;
    // Writes the record; raises, or returns false once the user has been told why, when it
    // could not, and leaves the window as it was.
    virtual bool saveRecord() = 0;
    // The user answered No: the changes go.
    virtual void dropChanges() {}
    // The close is accepted: what the window holds (scanners, loops, temporary rows) goes.
    virtual void recordClosed() {}

private:
    QWidget* m_window;
    const QLoggingCategory& m_log;
    cLimitWindowSize m_limit;
    std::shared_ptr<cformdefault> m_layout;
    bool m_closing = false; // closing without the question
    bool m_saved = false;   // a dialog ends Accepted
};
