// The delivered query model and its version file, built into the program, copied into the
// reports folder of the home folder when the model is not there yet; a model already there
// (a school's own, or one a report package brought) is left as it is.
#pragma once

#include <QString>

namespace QueryModelInstall {

// The model file of the reports folder.
QString modelPath();

// The built-in model and its version, as bytes.
QByteArray deliveredModel();
QByteArray deliveredVersion();

// Copies the delivered model and its version into `folder` (made when missing) unless the
// folder already holds a model. False, logged, when the files cannot be written.
bool installIfMissing(const QString& folder);
bool installIfMissing(); // into the reports folder

// Writes the delivered model and its version over the reports folder's, after asking; says
// what came of it. For a model that a package brought and that does not serve.
void restoreDelivered();

} // namespace QueryModelInstall
