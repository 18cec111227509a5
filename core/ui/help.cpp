/*
 * Owns the program's one help object, built by inithelp and dropped by closehelp; the three show
 * functions reach it through gHelp and do nothing while there is none.
 */
#include "core/ui/help.h"

#include "core/ui/HTMLHelp.h"
#include "core/ui/StartupHooks.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"

#include <QLoggingCategory>
#include <memory>

// The pages live in this library's resources; a static library must load them by name.
static void loadHelpPages()
{
    // The macro declares a function of the global namespace, so this helper has to stand outside
    // namespace help.
    Q_INIT_RESOURCE(help);
}

namespace help {
namespace {

std::unique_ptr<HTMLHelp>& helpObject()
{
    static std::unique_ptr<HTMLHelp> object;
    return object;
}

void show(void (HTMLHelp::*display)(QWidget*))
{
    HTMLHelp* h = gHelp();
    if (!h)
        return;
    h->setHHWindow(QStringLiteral("Main"));
    (h->*display)(nullptr);
}

} // namespace

HTMLHelp* gHelp()
{
    return helpObject().get();
}

void inithelp()
{
    loadHelpPages();
    // The object is stored only once its book is set; a second call replaces the earlier object.
    auto object = std::make_unique<HTMLHelp>();
    object->setCHMFile(HTMLHelp::programHelpFolder() + QStringLiteral("/talvora.html"));
    helpObject() = std::move(object);
}

void closehelp()
{
    try {
        if (HTMLHelp* h = gHelp())
            h->HHClose();
    } catch (const talvora::Error& e) {
        qCWarning(lcHelp).noquote() << "Closing the help windows failed:" << e.message();
    }
    // Reached after a caught error too, so gHelp gives null from here on.
    helpObject().reset();
}

void showcontents()
{
    show(&HTMLHelp::HHDisplayContents);
}

void showindex()
{
    show(&HTMLHelp::HHDisplayIndex);
}

void showsearch()
{
    show(&HTMLHelp::HHDisplaySearch);
}

void installHooks()
{
    auto& h = StartupHooks::hooks();
    h.inithelp = inithelp;
    h.closehelp = closehelp;
}

} // namespace help
