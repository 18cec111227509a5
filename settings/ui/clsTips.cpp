/*
 * Picks a random tip of the day from the TOTD table and opens the start-up tip window if the user
 * wants one. The constructor reads the stored choice first and then the tips, so launch can decide
 * from the two alone. Each login session holds one object, which shared creates when first asked
 * for and renew replaces.
 */
#include "settings/ui/clsTips.h"

#include "core/DBCalls.h"
#include "core/Session.h"
#include "core/SettingsStore.h"
#include "core/ui/ModalDialog.h"
#include "core/ui/Startup.h"
#include "core/ui/WindowKinds.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QRandomGenerator>
#include <memory>

namespace {

const QString kShowTipsSetting = QStringLiteral("Options/Show Tips at Startup");

struct SessionTips
{
    std::unique_ptr<clsTips> tips;
};

} // namespace

clsTips::clsTips()
{
    // Missing means shown; anything but "0" counts as a number as stored.
    const QString stored =
        SettingsStore::open()->value(kShowTipsSetting, QStringLiteral("1")).toString();
    bool ok = false;
    const int value = stored.trimmed().toInt(&ok);
    // Text that is no number counts as 1. A stored 2 stays 2, and launch, which tests for exactly
    // 1, then shows nothing.
    ShowAtStartup = ok ? value : 1;
    Load();
}

clsTips& clsTips::shared()
{
    auto& held = Session::current().part<SessionTips>().tips;
    if (!held)
        held = std::make_unique<clsTips>();
    return *held;
}

clsTips& clsTips::renew()
{
    auto& held = Session::current().part<SessionTips>().tips;
    // The old object is destroyed here, so a reference taken from shared before this call no
    // longer holds.
    held = std::make_unique<clsTips>();
    return *held;
}

void clsTips::Load()
{
    Loaded = true;
    if (!Tips.isEmpty())
        return;
    const auto rows =
        DBCalls::gConn().openRecordset(QStringLiteral("select * from TOTD order by k"));
    for (; !rows->eof(); rows->moveNext())
        Tips << rows->textOr(QStringLiteral("text"), QString());
}

QString clsTips::noTipsText()
{
    return QStringLiteral("...there are no tips to show yet.");
}

QString clsTips::DoNextTip()
{
    if (Tips.isEmpty()) {
        CurrentTip = 0;
        return noTipsText();
    }
    // The draw runs from 0 to size - 1 and is stored one higher: with three tips, a draw of 2
    // gives CurrentTip 3 and the text at index 2.
    CurrentTip = int(QRandomGenerator::global()->bounded(qsizetype(Tips.size()))) + 1;
    return QStringLiteral("...") + Tips.at(CurrentTip - 1);
}

void clsTips::launch(QWidget* owner)
{
    // Nothing to greet with: no window at all rather than an empty one.
    if (ShowAtStartup != 1 || Tips.isEmpty())
        return;
    Routines::setMainWindow(nullptr); // the start-up tip comes once
    ModalDialog::run(TipKind, owner);
}

void clsTips::setShowAtStartup(bool show)
{
    SettingsStore::write([show](QSettings& settings) {
        settings.setValue(kShowTipsSetting, show ? QStringLiteral("1") : QStringLiteral("0"));
    });
    ShowAtStartup = show ? 1 : 0;
}
