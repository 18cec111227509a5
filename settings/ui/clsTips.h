// The tips of the day: read once from the database, one chosen at random for the tip window,
// and the user's choice whether a tip greets each start (kept in the per-user settings).
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

class clsTips
{
public:
    // Reads the start-up setting and the tips.
    clsTips();

    // The login's tips, made on first use.
    static clsTips& shared();
    // A fresh object in place of the login's, as each start-up makes one.
    static clsTips& renew();

    QStringList Tips;
    int CurrentTip = 0; // 1-based; 0 before a tip was chosen
    bool Loaded = false;
    int ShowAtStartup = 1;

    void Load();
    // The text the tip window shows next: "..." and a tip chosen at random (a tip may come
    // again), or a fixed text when there are no tips.
    QString DoNextTip();
    // The start-up tip over the owner, when the user wants one and there is a tip to show.
    void launch(QWidget* owner);
    // Stores the user's choice ("1" or "0") and takes it up.
    void setShowAtStartup(bool show);

    static QString noTipsText();
};
