// What the report road needs to know of a stored report before it runs it: its row, where its
// template is, and the kind of output its template makes (also the key of its icon).
#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace Db {
class Connection;
}

namespace reporting {

// The destination kind by the template's name and the e-mail field: "disk" without a template,
// "delete" for a name without an extension, "printer" (".rpt"), "worddoc" or "wordmail"
// (".doc" or ".rtf", without or with an e-mail field), "envelope" (".eml"), else "". The
// extension counts only with its letters' case as written.
QString destkind(const QString& file, const QVariant& email);

// The one e-mail field, "Members.[email]", as the report window shows it ("Member Email") and
// as the merge addresses it ("Member_Email"); "" for any other field.
QString emailalias(const QString& field);
QString emailfield(const QString& field);

// The template's file in the reports folder of the home folder: the name as stored, with "\"
// or "/" between its folders, else matched without regard to letter case folder by folder (rows
// written on a system that ignores case). Empty when there is no such file.
QString templatePath(const QString& file);

struct ReportRow
{
    QString file;
    QString name;
    QVariant email; // Null: no e-mail field
    bool prompt = false;
};
// The live report of that key; none for a missing or deleted one.
std::optional<ReportRow> readReport(Db::Connection& conn, const QString& key);

} // namespace reporting
