// A member of the large school charged by attendance, as a school sets one up: the member's
// family given the class-fee package (a lesson fee and the month's fee, the month discounted
// for a second of the family), both fees taxed at 10% GST at the location "bench.home".
#pragma once

#include "bench/support/LargeSchool.h"

namespace Db {
class Connection;
}

namespace ClassFeeFamily {

// Writes it in one transaction on the program's connection and makes "bench.home" this
// computer's location, where the tax applies.
void give(const LargeSchoolKeys& keys, const QString& member);
// Every member of the location given the package, on a connection to the school's file.
void giveLocation(Db::Connection& db, const LargeSchoolKeys& keys, const QString& location);

} // namespace ClassFeeFamily
