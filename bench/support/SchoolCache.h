// Large schools kept between runs of the benchmark programs, so that each is written once rather
// than by every program at every run. An entry is found by the school's size and seed and by a
// hash of the generator's and the schema's sources as built, so a change to any of them writes
// the school again. The folder is bench/school-cache in the build folder, or the one that
// TALVORA_BENCH_SCHOOL_CACHE names; set to nothing, it turns the cache off.
//
// An entry appears whole or not at all (written aside, then renamed into place), so programs run
// side by side never copy half a school; each program gets a copy of its own to change.
#pragma once

#include "bench/support/LargeSchool.h"

namespace SchoolCache {

// Puts the school of `size` and `seed` into `file`, which must not exist, as LargeSchool::write
// writes it: copied from the cache, or else written and then kept in the cache for the next
// program. Raises Db::DbError as LargeSchool::write does; a cache that cannot be read or
// written only costs the writing.
LargeSchoolKeys write(const QString& file, const LargeSchoolSize& size, quint32 seed);

} // namespace SchoolCache
