// Opens every editor of a window as staff do and leaves it without typing: each editable cell
// of the first rows of each of its lists, by Return, Tab, a click elsewhere and Escape in turn,
// and each box (text, list, date, number) taken into, its list or calendar dropped, and left;
// or, in the other pass, each cell typed over with the very text its editor shows. Whatever the
// window shows (its lists' cells and its boxes) must stay as it was; what its Apply or OK then
// stores is for the caller to compare.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class GridView;

namespace sweeptest {

class OpenAndLeave
{
public:
    enum class Pass
    {
        Left,     // every editor left without typing, every way in turn
        TypedOver // every cell's text typed over with itself, then Return
    };

    explicit OpenAndLeave(Pass pass) : m_pass(pass) {}

    // Opens and leaves every editor of the window (each tab's page shown in turn); what changed
    // of what it shows is kept in `findings`.
    void sweep(QWidget* window);
    // Ends as the user does who is done: the window's button that reads Apply, else Save, else
    // OK, whichever is enabled, else its save command (Ctrl+S) where the window allows it.
    static void confirm(QWidget* window);

    QStringList findings; // "where, how left: what showed "a", then "b""
    int cells = 0;        // cell editors opened
    int boxes = 0;        // boxes taken into

private:
    using Shown = QList<std::pair<QString, QString>>; // (place, text) of all the window shows
    static Shown shownIn(QWidget* window);
    void compare(const Shown& before, QWidget* window, const QString& doing);
    void sweepList(QWidget* window, GridView& view);
    void sweepBox(QWidget* window, QWidget* box);

    Pass m_pass;
    QList<QPointer<QWidget>> m_done;
};

// While a row's window is opened: a modal window of the row's kind is given `work` inside its
// own loop, then closed; any other dialog or pop-up shown meanwhile is closed unanswered.
class OpenAndLeaveCloser : public QObject
{
public:
    OpenAndLeaveCloser(QString target, std::function<void(QWidget*)> work);
    ~OpenAndLeaveCloser() override;

    QPointer<QWidget> shown; // the last window of the target kind shown
    bool modal = false;      // it was modal, and was worked on in its own loop

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_target;
    std::function<void(QWidget*)> m_work;
    bool m_working = false;
};

} // namespace sweeptest
