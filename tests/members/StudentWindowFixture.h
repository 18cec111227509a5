// A school with two locations, one art, the Lee family and Ann Lee (number 1042), numbering on
// from 0007, and the member window registered; every member window is gone after each test.
#pragma once

#include "members/ui/frmStudent.h"
#include "tests/support/SchemaTest.h"

#include <QPointer>
#include <functional>

// The member window with the save of the test in place of its own.
class SavingStudent : public frmStudent
{
public:
    // The save each window made from now on runs; unset: the window's own.
    static inline std::function<bool(frmStudent&)> save;
    static inline int saves = 0;
    bool dosave() override
    {
        ++saves;
        if (!save)
            return frmStudent::dosave();
        const bool ok = save(*this);
        if (ok)
            saved();
        return ok;
    }
};

class StudentWindowTest : public SchemaTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    static QString annKey() { return QStringLiteral("HQ.m1"); }

    void setNumbering(bool on);
    // The loaded member windows, in load order.
    static QList<frmStudent*> memberWindows();
    // Opens the member through the opener, as the lists do; the window it shows.
    frmStudent* open(const QString& key, const QString& art = {});
    // Runs the deletions that closing windows scheduled.
    static void settle();
    // The window's save, refused with one "Changed Elsewhere" warning; its text.
    QString refusedElsewhere(frmStudent* window);
    // Chooses the family as the desk does: the box reached first, which reads its list, then
    // the entry picked.
    static void chooseFamily(QWidget* window, const QString& familyKey);
    template <class Widget> static Widget* child(QWidget* window, const char* name)
    {
        return window->findChild<Widget*>(QLatin1String(name));
    }
};
