/*
 * Finds the program that opens a MIME type by reading the desktop's association files, and uses
 * that to decide whether a web address can be opened. A lookup turns the type into desktop entry
 * ids, each id into its entry file, and the entry's Exec line into an executable; an id that fails
 * at one of these steps is passed over for the next. An empty string means "not found" throughout.
 * Nothing is cached, so each lookup reads the files again and sees changes made while the program
 * runs.
 */
#include "core/ProgramAssociation.h"

#include "core/Dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QTextStream>

namespace GetProgramAssociation {

namespace {

// One group of a desktop-entry style file (mimeapps.list, mimeinfo.cache, *.desktop).
QHash<QString, QString> readGroup(const QString& path, const QString& group)
{
    QHash<QString, QString> entries;
    QFile file(path);
    // A missing or unreadable file gives no entries, so callers can try every possible path
    // without checking first.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entries;
    QTextStream in(&file);
    bool inGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Any other header ends the group, so keys of a "[Desktop Action ...]" section do not
            // mix with those of "[Desktop Entry]".
            inGroup = line == u'[' + group + u']';
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // Splits at the first "=", so "Exec=run --a=b" keeps "run --a=b" as its value. A line
        // without a key is skipped, and a repeated key keeps its last value.
        if (eq > 0)
            entries.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return entries;
}

// Splits a list such as "a.desktop; ;b.desktop;" into its two ids, keeping their order, which is
// the order of preference.
QStringList desktopIds(const QString& value)
{
    QStringList ids = value.split(u';', Qt::SkipEmptyParts);
    for (QString& id : ids)
        id = id.trimmed();
    ids.removeAll(QString());
    return ids;
}

// mimeapps.list files, most important first: per-desktop before plain, config before data.
QStringList mimeappsFiles()
{
    // For "A:B" the names are a-mimeapps.list, b-mimeapps.list and then mimeapps.list.
    QStringList desktops;
    for (const QString& d :
         qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        desktops << d.toLower() + QStringLiteral("-mimeapps.list");
    desktops << QStringLiteral("mimeapps.list");

    QStringList files;
    const auto addFrom = [&](const QStringList& dirs) {
        // The folder counts before the name: a plain mimeapps.list in the first folder comes ahead
        // of a per-desktop one in the second.
        for (const QString& dir : dirs) {
            for (const QString& name : desktops)
                files << QDir(dir).filePath(name);
        }
    };
    addFrom(QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation));
    addFrom(QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation));
    return files;
}

// The desktop entry file of an id; "vendor-app.desktop" may live at "vendor/app.desktop".
QString desktopFile(const QString& id)
{
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        QString relative = id;
        // Each turn makes the first remaining dash a slash: "a-b-c.desktop", "a/b-c.desktop",
        // "a/b/c.desktop". The loop ends when no dash is left, and the next folder starts again
        // from the full id.
        while (true) {
            const QString candidate = QDir(dir).filePath(relative);
            if (QFileInfo(candidate).isFile())
                return candidate;
            const qsizetype dash = relative.indexOf(u'-');
            if (dash < 0)
                break;
            relative[dash] = u'/';
        }
    }
    return {};
}

// The first word of an Exec line, with desktop-entry quoting undone.
QString firstExecWord(const QString& exec)
{
    QString word;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        // Blanks inside quotes belong to the word: "/opt/my app/run" in quotes, followed by %U,
        // gives /opt/my app/run. A closing quote does not end the word; only a blank outside
        // quotes does.
        if (quoted) {
            if (c == u'\\' && i + 1 < exec.size())
                word += exec.at(++i);
            else if (c == u'"')
                quoted = false;
            else
                word += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c.isSpace()) {
            // Leading blanks are skipped; the first blank after some text ends the word.
            if (!word.isEmpty())
                break;
        } else {
            word += c;
        }
    }
    return word;
}

QString resolveExecutable(const QString& word)
{
    if (word.isEmpty())
        return {};
    // A word with a slash is taken as a path and must be an executable file; a bare name is
    // searched for in PATH.
    if (word.contains(u'/')) {
        const QFileInfo info(word);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(word);
}

// The program of an installed, runnable desktop entry, or empty.
QString programOfDesktopId(const QString& id)
{
    const QString path = desktopFile(id);
    if (path.isEmpty())
        return {};
    const QHash<QString, QString> entry = readGroup(path, QStringLiteral("Desktop Entry"));
    // Hidden=true marks an entry as deleted, even though its file is still there.
    if (entry.value(QStringLiteral("Hidden")) == u"true")
        return {};
    // TryExec names a program that must be present for the entry to count; an entry without it is
    // judged by Exec alone.
    const QString tryExec = entry.value(QStringLiteral("TryExec"));
    if (!tryExec.isEmpty() && resolveExecutable(tryExec).isEmpty())
        return {};
    return resolveExecutable(firstExecWord(entry.value(QStringLiteral("Exec"))));
}

QString firstRunnable(const QStringList& ids)
{
    for (const QString& id : ids) {
        const QString program = programOfDesktopId(id);
        if (!program.isEmpty())
            return program;
    }
    return {};
}

// Goes through all files for defaults before looking at added associations, so a default in the
// least important file still wins over an association in the most important one. The
// mimeinfo.cache lists, built from what the installed entries say they can open, come last.
QString programForExactType(const QString& mimeType)
{
    const QStringList files = mimeappsFiles();
    for (const QString& file : files) {
        const auto defaults = readGroup(file, QStringLiteral("Default Applications"));
        const QString program = firstRunnable(desktopIds(defaults.value(mimeType)));
        if (!program.isEmpty())
            return program;
    }
    for (const QString& file : files) {
        const auto added = readGroup(file, QStringLiteral("Added Associations"));
        const QString program = firstRunnable(desktopIds(added.value(mimeType)));
        if (!program.isEmpty())
            return program;
    }
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        const auto cache = readGroup(QDir(dir).filePath(QStringLiteral("mimeinfo.cache")),
                                     QStringLiteral("MIME Cache"));
        const QString program = firstRunnable(desktopIds(cache.value(mimeType)));
        if (!program.isEmpty())
            return program;
    }
    return {};
}

} // namespace

QString programForMimeType(const QString& mimeType)
{
    QString program = programForExactType(mimeType);
    if (!program.isEmpty())
        return program;
    // A type without its own program opens with the program of a type it derives from.
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    if (type.isValid()) {
        // For example, text/x-csrc can fall back on the program for text/plain.
        for (const QString& parent : type.allAncestors()) {
            program = programForExactType(parent);
            if (!program.isEmpty())
                return program;
        }
    }
    return {};
}

// Works from the extension alone, given without its dot; the made-up file name is only matched
// against name patterns and no file is read. resultCode is set in both cases, so callers need not
// initialise it.
QString findprogram(const QString& extension, int& resultCode)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("dummy.") + extension,
                                                           QMimeDatabase::MatchExtension);
    const QString program = programForMimeType(type.name());
    resultCode = program.isEmpty() ? ResultNoAssociation : ResultFound;
    return program;
}

bool browserexists()
{
    // One type with a program is enough; the later ones are then not looked up.
    for (const char* type : {"x-scheme-handler/https", "x-scheme-handler/http", "text/html"}) {
        if (!programForMimeType(QString::fromLatin1(type)).isEmpty())
            return true;
    }
    return false;
}

// Lets through only http and https addresses that name a host. Anything else, such as a file:
// address or one without a scheme, gives an empty QUrl, whose isValid() is false; openurl() relies
// on that.
QUrl webUrl(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty())
        return url;
    return {};
}

void openurl(const QString& address)
{
    if (!browserexists()) {
        Dialogs::inform(QStringLiteral("Browser Not Found"),
                        QStringLiteral("Could not find a web browser on your machine, please "
                                       "ensure one is installed to enable this functionality."),
                        Dialogs::Icon::Warning);
        return;
    }
    const QUrl url = webUrl(address);
    // A refused address never reaches the desktop, and the user gets the same message as when
    // opening fails.
    if (!url.isValid() || !QDesktopServices::openUrl(url)) {
        Dialogs::inform(QStringLiteral("URL Failed"),
                        QStringLiteral("Could not open your browser to ") + address,
                        Dialogs::Icon::Warning);
    }
}

QString temppath()
{
    QString path = QDir::toNativeSeparators(QDir::tempPath());
    // Callers can append a file name directly: "/tmp" becomes "/tmp/", while a path that already
    // ends in a separator stays as it is.
    if (!path.endsWith(QDir::separator()))
        path += QDir::separator();
    return trimnull(path);
}

// Cuts at the first NUL character: "ab", NUL, "cd" gives "ab". Text without one comes back whole.
QString trimnull(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

} // namespace GetProgramAssociation
