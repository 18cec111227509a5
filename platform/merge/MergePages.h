// Merged copies laid out on printed pages: each copy starts on a page of its own, its body in
// the room between the header and the footer, which stand at the top and the foot of every page.
#pragma once

#include <QTextDocument>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace Merge {

// Paints every copy on `device` through `painter`, which is active on it. Answers false when
// the device would not start a new page.
bool paintCopies(QPainter& painter, QPagedPaintDevice& device,
                 const std::vector<std::unique_ptr<QTextDocument>>& copies);

} // namespace Merge
