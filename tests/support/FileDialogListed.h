// Drives Qt's own file chooser from a test: waits for the one about to open, shows its list in
// detail and waits until the list shows each file with its type.
#pragma once

#include <QStringList>
#include <functional>

class QFileDialog;

// Once the file dialog about to open lists each of `files` with its type (in `types`), runs
// `atListed` with the dialog and cancels it.
void cancelOnceListed(const QStringList& files, QStringList& types,
                      const std::function<void(QFileDialog&)>& atListed);
