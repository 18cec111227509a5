// Plain windows of the kinds many tests only need to exist: one a member row is dragged from,
// and the stock library, whose rows may not be dropped where members are.
#pragma once

#include "core/ui/WindowKinds.h"
#include "tests/support/KindStandIns.h"

#include <QWidget>

class StandInMemberBrowser : public QWidget, public KindStandIn<MemberListWindow>
{
public:
    StandInMemberBrowser() { WindowKinds::mark(this, MemberListKind); }
};

class StandInStockLibrary : public QWidget
{
public:
    StandInStockLibrary() { WindowKinds::mark(this, StockLibraryKind); }
};
