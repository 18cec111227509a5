// Shows the notice of a list left incomplete (ListNotice) in the list's window: in the window's
// status bar, or under the list where the window has none. Every GridView follows its grid so.
#pragma once

class GridView;

namespace ListNoticeLabel {

void follow(GridView& view);

} // namespace ListNoticeLabel
