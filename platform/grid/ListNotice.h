// A list that a failed read left short says so: one log line, and the window that shows the
// list puts the notice in its status bar until the list is filled whole again. Lists read by
// code below the windows mark their grid; the grid's view shows the mark.
#pragma once

#include <QObject>
#include <QString>

class Grid;
class QLoggingCategory;

class ListNotice : public QObject
{
    Q_OBJECT
public:
    // Logs the notice with why the list stopped short, and marks the list with the notice
    // ("Not all the purchase orders could be read; the list is incomplete.").
    static void incomplete(Grid& list, const QLoggingCategory& category, const QString& notice,
                           const QString& why);
    // A whole fill: the mark goes.
    static void complete(Grid& list);
    // The list's notice, empty while the list is whole.
    static QString text(const Grid& list);
    // The mark of this list, made on first use; the view follows its changes.
    static ListNotice& of(Grid& list);

signals:
    void changed(const QString& text);

private:
    explicit ListNotice(Grid& list);
    QString m_text;
};
