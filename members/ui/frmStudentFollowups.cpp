// The member window's follow-up calls and age: three calls planned 2, 4 and 6 weeks after the
// enrolment date until they are saved or set by hand, the red label of an overdue call, and the
// age shown beside the date of birth.
#include "core/ui/EventGuard.h"
#include "lists/ui/mLocaleControls.h"
#include "members/MemberAge.h"
#include "members/ui/PageFill.h"
#include "members/ui/frmStudent.h"
#include "platform/base/Clock.h"
#include "platform/datepicker/ui/DatePicker.h"
#include "platform/db/RowEditor.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

using PageFill::named;

namespace {
const QString kAutomaticTip = QStringLiteral(
    "This will currently update automatically if the Enrolment Date field is updated.");
const QString kFixedTip =
    QStringLiteral("This has been saved or manually set and will not change if the Enrolment "
                   "Date field is updated.");

// The stored columns of calls 1 to 3: planned, then made.
constexpr const char* kSchedColumns[3] = {"CallSched2", "CallSched4", "CallSched6"};
constexpr const char* kMadeColumns[3] = {"Callmade2", "Callmade4", "Callmade6"};
constexpr int kDaysBetweenCalls = 14;
} // namespace

void frmStudent::buildFollowups()
{
    denroll = named<DatePicker>(panels->widget(Personal - 1), "denroll");
    // One date format across the program, as the user's date order and separator give it.
    mLocale::applyDateLocale(denroll);
    mLocale::applyDateLocale(ddob);
    // A birth date typed in the future is refused as typed, not taken as today.
    ddob->setMaximumDate(Clock::today());
    static_cast<QFormLayout*>(panels->widget(Personal - 1)->layout())
        ->addRow(QStringLiteral("Enrolment Date:"), denroll);
    connect(denroll, &DatePicker::changed, this,
            [this] { EventGuard::run([&] { denroll_Change(); }); });

    QWidget* contact = panels->widget(Contact - 1);
    auto* box = named<QGroupBox>(contact, "fraCalls");
    box->setTitle(QStringLiteral("Follow-up Calls"));
    auto* calls = new QGridLayout(box);
    calls->addWidget(new QLabel(QStringLiteral("Scheduled"), box), 0, 1);
    calls->addWidget(new QLabel(QStringLiteral("Completed"), box), 0, 2);
    for (int call = 0; call < 3; ++call) {
        const QByteArray index = QByteArray::number(call);
        callLabel[call] = named<QLabel>(box, QByteArray("callLabel_" + index).constData());
        callLabel[call]->setText(QStringLiteral("Call %1:").arg(call + 1));
        callSched[call] = named<DatePicker>(box, QByteArray("callSched_" + index).constData());
        callMade[call] = named<DatePicker>(box, QByteArray("callMade_" + index).constData());
        for (DatePicker* picker : {callSched[call], callMade[call]})
            mLocale::applyDateLocale(picker);
        // Named as the row and column read, for a message about what was typed in them.
        callSched[call]->setAccessibleName(QStringLiteral("Call %1 Scheduled").arg(call + 1));
        callMade[call]->setAccessibleName(QStringLiteral("Call %1 Completed").arg(call + 1));
        calls->addWidget(callLabel[call], call + 1, 0);
        calls->addWidget(callSched[call], call + 1, 1);
        calls->addWidget(callMade[call], call + 1, 2);
        connect(callSched[call], &DatePicker::changed, this,
                [this, call] { EventGuard::run([&] { callSched_Change(call); }); });
        connect(callMade[call], &DatePicker::changed, this,
                [this, call] { EventGuard::run([&] { callMade_Change(call); }); });
    }
    static_cast<QFormLayout*>(contact->layout())->addRow(box);

    connect(ddob, &DatePicker::changed, this, [this] { EventGuard::run([&] { ddob_Change(); }); });
}

void frmStudent::resetfollowups()
{
    for (int call = 0; call < 3; ++call) {
        m_callMode[call] = CallMode::Automatic;
        callSched[call]->setToolTip(kAutomaticTip);
        setcall(call, QDate());
    }
}

void frmStudent::setcall(int call, const QDate& day)
{
    const CallMode mode = m_callMode[call];
    m_callMode[call] = CallMode::Updating;
    callSched[call]->setDate(day);
    m_callMode[call] = mode;
}

void frmStudent::loadfollowups()
{
    Db::RowEditor& row = dbmember();
    PageFill::skipping("enrolment date", [&] {
        const QDateTime enrolled = row.dateValue(QStringLiteral("enrolment date"));
        denroll->setDate(enrolled.isValid() ? enrolled.date() : QDate());
    });
    for (int call = 0; call < 3; ++call) {
        PageFill::skipping(kSchedColumns[call], [&] {
            const QDateTime planned = row.dateValue(QLatin1String(kSchedColumns[call]));
            setcall(call, planned.isValid() ? planned.date() : QDate());
            // Either date stored: the plan is the member's own and no longer follows enrolment.
            if (!denroll->isNull() || !callSched[call]->isNull())
                callSched_Change(call);
        });
    }
}

void frmStudent::storefollowups()
{
    Db::RowEditor& row = dbmember();
    row.setValue(QStringLiteral("enrolment date"), denroll->value());
    for (int call = 0; call < 3; ++call)
        row.setValue(QLatin1String(kSchedColumns[call]), callSched[call]->value());
}

void frmStudent::loadcallsmade()
{
    Db::RowEditor& row = dbmember();
    for (int call = 0; call < 3; ++call) {
        PageFill::skipping(kMadeColumns[call], [&] {
            const QDateTime made = row.dateValue(QLatin1String(kMadeColumns[call]));
            callMade[call]->setDate(made.isValid() ? made.date() : QDate());
        });
        colourcall(call);
    }
}

void frmStudent::colourcall(int call)
{
    const bool overdue = !callSched[call]->isNull() && callMade[call]->isNull() &&
                         callSched[call]->date() < Clock::today();
    QPalette look = callLabel[call]->palette();
    look.setColor(QPalette::WindowText, overdue ? QColor(255, 0, 0) : QColor(0, 0, 0));
    callLabel[call]->setPalette(look);
}

void frmStudent::setautocall(int call, const QDate& day)
{
    if (m_callMode[call] != CallMode::Automatic)
        return;
    setcall(call, day);
}

void frmStudent::callSched_Change(int call)
{
    if (m_callMode[call] == CallMode::Automatic) {
        m_callMode[call] = CallMode::Fixed;
        callSched[call]->setToolTip(kFixedTip);
    }
    colourcall(call);
    if (m_tabinfo.inited(Contact))
        change(Contact);
}

void frmStudent::callMade_Change(int call)
{
    colourcall(call);
    change(Contact);
}

void frmStudent::denroll_Change()
{
    const QDate enrolled = denroll->date();
    if (enrolled.isValid() &&
        (m_k.isEmpty() || gone() || dbmember().isNull(QStringLiteral("enrolment date")))) {
        for (int call = 0; call < 3; ++call)
            setautocall(call, enrolled.addDays(qint64(kDaysBetweenCalls) * (call + 1)));
    }
    change(Personal);
}

void frmStudent::ddob_Change()
{
    if (ddob->date() > Clock::today()) {
        // Setting it raises this handler again, which then finds today.
        ddob->setDate(Clock::today());
        return;
    }
    change(0);
    // A typed text that is no day the box takes has no age; the last day held is not it.
    lblage->setText(ddob->typedNotADate() ? QString() : MemberAge::describe(ddob->date()));
}
