// Making open windows refresh one another after a change: refills of the main list windows
// by their kind, and broadcasts to every loaded window that offers the listener interface
// (core/ui/RefreshListeners.h), in load order. Only the art broadcasts go on past a window
// that fails, writing a line to the log; every other error reaches the caller.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace Routines {

// A main list window (WindowTraits::mainList) refills itself through the interface it offers
// (RepopulatingList, MonthList or EventList), then its list (MainList) is repainted. Other
// windows are left alone.
void reloadwindow(QWidget* window);
void reloadmonths();
void reloadall();

// updateart on every loaded ArtListener, or with the art's key and name on every loaded
// ArtDetailListener.
void updateartall();
void updateartfor(const QString& artKey, const QString& artName);

// The location combo of a window that offers LocationComboList (member list, month,
// contracts), refilled keeping its text.
void refilldojangcombo(QWidget* window);
void refilldojangsall();

// reload_for(key) on every loaded AccountListener (the ledger account windows).
void reloadaccountsfor(const QString& accountKey);
// update_my_rating(member key, art key, rating text, colour) on every loaded RatingListener (the
// member lists); the colour is a stored colour value (0x00BBGGRR).
void updateratingsall(const QString& memberKey, const QString& artKey, const QString& ratingText,
                      qint32 colour);
// updategrades(member keys) on every loaded GradeListener (the lists that show belts), after
// grading results were stored or cleared.
void updategradesall(const QStringList& memberKeys);
// reload_for(key) on every loaded EventListener (the grading event windows).
void reloadeventsfor(const QString& eventKey);

} // namespace Routines
