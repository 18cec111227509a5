// Making open windows refresh one another after a change: refills of the main list windows
// by their kind, and calls by name on every loaded window that answers them. Only the
// "updateart" calls pass over windows that lack the procedure or fail in it; every other
// error reaches the caller.
#pragma once

#include <QString>

class QWidget;

namespace Routines {

// frmStudents: repopulate; frmMonth: reloadstudents; frmEvent: reloadevent; frmContracts:
// repopulate; then the window's grid is repainted. Other windows are left alone.
void reloadwindow(QWidget* window);
void reloadmonths();
void reloadall();

// "updateart" on every loaded window, without arguments or with the art's key and name.
void updateartall();
void updateartfor(const QString& artKey, const QString& artName);

// The location combo cmbdojang of a member list, month or contracts window, refilled keeping
// its text.
void refilldojangcombo(QWidget* window);
void refilldojangsall();

// "reload_for"(key) on every loaded frmAccount.
void reloadaccountsfor(const QString& accountKey);
// "update_my_rating"(member key, rating text, colour) on every loaded frmStudents; the colour
// is a stored colour value (0x00BBGGRR).
void updateratingsall(const QString& memberKey, const QString& ratingText, qint32 colour);
// "reload_for"(key) on every loaded frmEvent.
void reloadeventsfor(const QString& eventKey);

} // namespace Routines
