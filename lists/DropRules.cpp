/*
 * Decides from the DragOver values alone. A null source is settled first, so it can never match a
 * null target as the list's own rows.
 */
#include "lists/DropRules.h"

namespace DropRules {

Verdict dragOver(const DragOver& drag)
{
    const Verdict refused{0, Qt::IgnoreAction};
    const Verdict copied{2, Qt::CopyAction};
    if (!drag.source)
        return drag.targetTakesPictures && drag.onePictureFile ? copied : refused;
    if (drag.source == drag.target && !drag.allowSelf)
        return refused;
    if (drag.targetTakesPictures && drag.sourceIsAccount)
        return refused;
    return copied;
}

} // namespace DropRules
