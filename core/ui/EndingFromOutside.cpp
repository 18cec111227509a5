#include "core/ui/EndingFromOutside.h"

#include "core/ui/ClosingRoad.h"
#include "core/ui/EventGuard.h"
#include "core/ui/TermSignal.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>

namespace Routines {
namespace {

int g_active = 0;

// The session manager ends the program with a Quit event, which would close the windows one by
// one as their close boxes do: everything closes by the closing road instead, asking nothing
// (the session's end has asked already when it could).
class QuitFromOutside : public QObject
{
public:
    QuitFromOutside() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != qApp || event->type() != QEvent::Quit)
            return false;
        // The road's own closing of the last window asks for no second one.
        if (!closing())
            endWithoutQuestions();
        return true;
    }
};

} // namespace

EndingFromOutside::EndingFromOutside()
    : m_term(std::make_unique<TermSignal>([] { endWithoutQuestions(); })),
      m_quitFilter(std::make_unique<QuitFromOutside>()), m_sessionEnds(std::make_unique<QObject>())
{
    ++g_active;
    // The desktop session ends: the user is asked about unsaved changes while the session
    // manager lets the program ask, and a Cancel keeps the session going.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, m_sessionEnds.get(),
                     [](QSessionManager& manager) {
                         EventGuard::run([&] {
                             if (manager.allowsInteraction()) {
                                 const bool mayClose = formsMayClose();
                                 manager.release();
                                 if (!mayClose)
                                     manager.cancel();
                             }
                         });
                     });
}

EndingFromOutside::~EndingFromOutside()
{
    --g_active;
}

bool EndingFromOutside::active()
{
    return g_active > 0;
}

} // namespace Routines
