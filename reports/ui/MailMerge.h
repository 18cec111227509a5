// The mail merge of a report with a word-processor template: the rows of its one extract copied
// into the home folder's merge database, read back, and merged through the template into a new
// document that the desktop's word processor opens, onto the printer, or into one e-mail a
// member. The template file is only ever read, and no program or document the user has open is
// touched.
#pragma once

#include <QString>
#include <QVariant>

namespace reporting {

// The merge database of the home folder, made afresh by every merge.
QString mergeDatabasePath();
// The folder the merged documents are written to.
QString mergedDocumentsFolder();

// Runs the merge: a progress window unless printing directly; "No data" when the extract
// selects nothing; any failure shown as "Word Mail Merge Error" and logged. Nothing is left
// open after either. A report with an e-mail field goes by e-mail, even when printing
// directly, and ends with a message counting what was sent. A document that no program of the
// desktop opens is no failure: the user is told where it was written.
void runmerge(const QString& key, const QString& name, const QString& templatePath,
              const QString& sql, bool directPrint, const QVariant& email);

} // namespace reporting
