/*
 * Questions go to one Provider held in a static pointer, or to a built-in one that answers at once
 * when none is installed. The shorthands at the end build a Message and pass it on. The choice of
 * a file to write takes a longer way: saveFile() and print() call the virtual dialog first, then
 * drop the choice if Db::OpenFiles ties it to an open file.
 */
#include "core/Dialogs.h"

#include "platform/base/LogCategories.h"
#include "platform/db/OpenFiles.h"

#include <QDir>
#include <QLoggingCategory>

namespace Dialogs {
namespace {

class Unattended final : public Provider
{
public:
    Button message(const Message& m) override
    {
        qCInfo(lcDialogs) << "unanswered message:" << m.title << m.text;
        return defaultAnswer(m);
    }
    std::optional<QString> input(const QString& title, const QString&, const QString&) override
    {
        qCInfo(lcDialogs) << "unanswered input box:" << title;
        return std::nullopt;
    }
    QString openFile(const FileRequest&) override { return {}; }
    QString chooseSaveFile(const FileRequest&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
};

} // namespace

std::optional<PrinterChoice> Provider::choosePrinter(const QString& title, const PrinterChoice&)
{
    qCInfo(lcDialogs) << "unanswered print dialog:" << title;
    return std::nullopt;
}

// Runs on the path a dialog gave back. An empty one means a cancelled dialog or a print to a real
// printer, so there is nothing to compare.
bool Provider::refusedAsTheSchoolsFile(const QString& chosen)
{
    if (chosen.isEmpty())
        return false;
    const QString school = Db::OpenFiles::namedBy(chosen);
    if (school.isEmpty())
        return false;
    // Both names go in with one arg() call, so that a %2 inside the chosen file's name is not
    // taken for a placeholder.
    message({QStringLiteral("Talvora"),
             QStringLiteral("'%1' is the school's file '%2' or one of its journals, which Talvora "
                            "has open: nothing was written to it. Choose another name or folder.")
                 .arg(QDir::toNativeSeparators(chosen), QDir::toNativeSeparators(school)),
             Icon::Warning, Ok});
    return true;
}

QString Provider::saveFile(const FileRequest& request)
{
    const QString chosen = chooseSaveFile(request);
    // To the caller a refused name looks like a cancel; the dialog is not shown again.
    return refusedAsTheSchoolsFile(chosen) ? QString() : chosen;
}

std::optional<PrinterChoice> Provider::print(const QString& title, const PrinterChoice& current)
{
    std::optional<PrinterChoice> chosen = choosePrinter(title, current);
    if (chosen && refusedAsTheSchoolsFile(chosen->outputFile))
        return std::nullopt;
    return chosen;
}

std::optional<PrinterChoice> Provider::printerSetup(const PrinterChoice&)
{
    qCInfo(lcDialogs) << "unanswered printer set-up dialog";
    return std::nullopt;
}

std::optional<qint32> Provider::colour(qint32)
{
    qCInfo(lcDialogs) << "unanswered colour dialog";
    return std::nullopt;
}

namespace {

Provider*& installed()
{
    static Provider* p = nullptr;
    return p;
}

} // namespace

Provider& provider()
{
    static Unattended unattended;
    return installed() ? *installed() : unattended;
}

Provider* install(Provider* p)
{
    Provider* previous = installed();
    installed() = p;
    return previous;
}

Button defaultAnswer(const Message& m)
{
    // A default that is not among the offered buttons is passed over.
    if (m.defaultButton != NoButton && (m.buttons & m.defaultButton))
        return m.defaultButton;
    // The order here is not that of the bit values: Yes | No | Cancel without a default gives Yes,
    // though Cancel is the lower bit.
    for (Button b : {Ok, Yes, No, Cancel, Abort, Retry, Ignore}) {
        if (m.buttons & b)
            return b;
    }
    return Ok;
}

Button ask(const Message& message)
{
    return provider().message(message);
}

void inform(const QString& title, const QString& text, Icon icon)
{
    provider().message({title, text, icon, Ok, Ok});
}

bool confirm(const QString& title, const QString& text, Button defaultButton)
{
    // Any answer but Yes counts as a no. With no provider installed, a caller that leaves
    // defaultButton at Yes gets true without anyone being asked.
    return provider().message({title, text, Icon::Question, Yes | No, defaultButton}) == Yes;
}

} // namespace Dialogs
