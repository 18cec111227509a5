/*
 * Keeps one process-wide opener in a function-local static, constructed on first use whoever asks
 * first; a later install replaces it.
 */
#include "core/ui/CoverageEditorOpener.h"

namespace Routines {
namespace {

CoverageEditorOpener& opener()
{
    static CoverageEditorOpener installed;
    return installed;
}

} // namespace

void setCoverageEditorOpener(CoverageEditorOpener installed)
{
    opener() = std::move(installed);
}

void opencoverageeditor(const QString& contractKey, QWidget* owner)
{
    if (opener())
        opener()(contractKey, owner);
}

} // namespace Routines
