// Watches what the swept windows show of a school whose texts are markup and whose names are odd:
// a label or tip that reads such a text as markup (looked at after each key and click), a box,
// window, menu or tip larger than the screen or a window past its edge, a title bar that does not
// show its title as typed, a menu that reads a name as a heading, shortcut or access key or a
// Print menu that leaves a report out, and the picture a text names being opened are each kept,
// named after what the sweep was doing. Each question the sweep is asked is
// shown in the box the dialog layer shows it in, to be looked at.
#pragma once

#include "core/Dialogs.h"
#include "tests/support/ShownAsText.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <memory>

class QLabel;
class QMenu;

namespace sweeptest {

class DecliningDialogs;

// Names staff may give anything that menus and titles would read as more than text, long ones
// and one with a right-to-left mark; each but the lone dash holds a word of its own that finds it
// wherever it is shown.
struct OddName
{
    const char* what;
    QString text;
    QString marker;
};
const QList<OddName>& oddNames();
// A report offered everywhere in a report folder named "-".
inline constexpr char kReportInDashFolder[] = "Tom & Jerry Yarrow in a folder";

// Set on the boxes the watch shows to look at them, which the sweep leaves alone.
inline constexpr char kLookedAtBox[] = "sweepLookedAtBox";

class MarkupWatch : public QObject
{
public:
    // `picture`: the file the school's texts name as a picture; "" for a school without, whose
    // names are not odd and whose windows and menus are not measured.
    MarkupWatch(DecliningDialogs& dialogs, const QString& picture);
    ~MarkupWatch() override;

    // What went wrong since the last call.
    QStringList takeFindings();
    // Looks at every label the program shows now, its tips' too.
    void lookAtShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows a question as the dialog layer shows it, to look at it.
    void lookAtBox(const Dialogs::Message& message);
    void lookAtLabel(const QLabel& label);
    // The window's size and place on the screen and what its title bar shows.
    void lookAtWindow(const QWidget& window);
    void lookAtMenu(const QMenu& menu);
    void find(const QString& what);

    DecliningDialogs& m_dialogs;
    std::unique_ptr<FileOpenWatch> m_picture;
    int m_pictureOpens = 0; // the opens already told
    QStringList m_findings;
    QSet<QString> m_seen; // what was found, each kept once
};

// Whether a text holds markup the school's texts hold, as it stands (not escaped).
bool holdsSchoolMarkup(const QString& text);

} // namespace sweeptest
