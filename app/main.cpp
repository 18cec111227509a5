// Talvora: the front-desk program of a martial-arts school.
#include "core/ui/QtDialogs.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Corvessa"));
    QApplication::setApplicationName(QStringLiteral("Talvora"));
    QApplication::setApplicationVersion(QStringLiteral(TALVORA_VERSION));

    Dialogs::QtDialogs dialogs;
    Dialogs::install(&dialogs);

    // The start-up road opens the database and the first window; until it exists there is
    // nothing to show, so the program ends at once.
    return 0;
}
