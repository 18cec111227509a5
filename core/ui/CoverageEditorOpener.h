// The coverage and schedule editor of a signed contract, opened by the windows that list
// contracts. Its library installs the way to open it at start-up; without it nothing opens.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace Routines {

// Shows the editor on the contract modally over the owner and returns when it has closed.
using CoverageEditorOpener = std::function<void(const QString& contractKey, QWidget* owner)>;
void setCoverageEditorOpener(CoverageEditorOpener opener);

void opencoverageeditor(const QString& contractKey, QWidget* owner);

} // namespace Routines
