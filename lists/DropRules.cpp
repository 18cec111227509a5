#include "lists/DropRules.h"

#include <QStringList>

namespace DropRules {

bool takesOutsidePictures(const QString& windowKind)
{
    static const QStringList kinds{QStringLiteral("frmMonth"), QStringLiteral("frmEvent"),
                                   QStringLiteral("frmStudents")};
    return kinds.contains(windowKind);
}

Verdict dragOver(const DragOver& drag)
{
    const Verdict refused{0, Qt::IgnoreAction};
    const Verdict copied{2, Qt::CopyAction};
    if (!drag.source)
        return takesOutsidePictures(drag.targetWindow) && drag.onePictureFile ? copied : refused;
    if (drag.source == drag.target && !drag.allowSelf)
        return refused;
    if (takesOutsidePictures(drag.targetWindow) && drag.sourceWindow == QLatin1String("frmAccount"))
        return refused;
    return copied;
}

} // namespace DropRules
