// Output databases: every file the reports subsystem writes as a database (report packages, the
// data export, a report's design database, the merge database) is a byte copy of the template
// database with four `info` rows saying what it is, made after the Save dialog these callers
// share.
#pragma once

#include <QString>
#include <memory>

namespace Db {
class Connection;
}

namespace DataExchange {

// The kind of a report package; every other kind is a database.
inline constexpr const char* PackageKind = "Reports";

// The Save dialog: the title, the default extension (added to a name typed without one), the
// filter as pairs "description|pattern|description|pattern", and the name offered, made safe
// for a file name. The existing file question is the dialog's own. Returns the chosen full
// path and sets `folder` (with its trailing separator) and `fileTitle` (the bare name); on
// cancel returns "" and leaves both as they were.
QString savedialog(const QString& title, const QString& defaultExt, const QString& filter,
                   const QString& defaultName, QString& folder, QString& fileTitle);

// The Save dialog of an output database of that kind ("Reports": a report package, else a
// database file), offering defaultName; "" on cancel.
QString exportfiledialog(const QString& kind, const QString& defaultName);

// The name with each of \ / : ? " < > | replaced by "_"; its length does not change.
QString safefilename(const QString& name);

// The template database in the home folder, copied there from the program when missing.
// Raises talvora::Error when it cannot be.
QString templatePath();

// Replaces `target` by a byte copy of the template database. Raises talvora::Error, naming the
// file, when the copy cannot be made.
void copytemplate(const QString& target);

// A new output database: with askFile, the Save dialog for the kind is shown first (the chosen
// path comes back in fileName; a cancel returns none and makes nothing); else fileName is the
// target. The template is copied over the target, opened on a connection of its own, which the
// caller owns, and given its `info` rows "type" (kind), "startdate", "enddate" and "database"
// (the site code), in that order. Errors (no template, a target that cannot be written) are
// raised as talvora::Error.
std::unique_ptr<Db::Connection> newexportdb(bool askFile, QString& fileName, const QString& kind,
                                            const QString& startDate, const QString& endDate,
                                            const QString& defaultName);

// Moves `from` over `to` in one step, replacing it: a finished output takes the place of the
// file it replaces. Raises talvora::Error naming `to`.
void replacefile(const QString& from, const QString& to);

// The moment an output database is made, as its start and end texts: the date and time in the
// user's regional format.
QString exportmoment();

} // namespace DataExchange
