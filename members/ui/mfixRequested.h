// The alert look of the member rows already shown in the open list windows, brought up to date
// after a press on a member window's field label, without refilling the lists: a member who
// owes data (requested, or a mandatory field left empty) or whose photo is out of date shows a
// red, bold membership number.
#pragma once

#include <QSet>
#include <QString>

class Grid;

namespace mfixRequested {

// The members with at least one owed row, as requestedkey gives their keys.
QSet<QString> requestedmembers();
// A member key as the owing set keeps it: keys compare without regard to letter case.
QString requestedkey(const QString& memberKey);

// Every member row of the open member list, month, grading events and contracts windows, in
// load order, under the hourglass; other windows are passed over.
void markrequested();
// One grid: each row whose member (under keyCell) owes data or whose photo is out of date
// shows the alert look with req 1, every other row the normal look with req 0. Rows whose look
// already agrees are not written.
void marklist(Grid& grid, const QString& keyCell, const QSet<QString>& requested);

} // namespace mfixRequested
