// A test in which the program opens the school database itself (start-up, opendb): no
// connection is open at the start, and none is left open at the end (the base fixture ends
// the session on both sides).
#pragma once

#include "tests/support/TalvoraTest.h"

class NoDatabaseTest : public TalvoraTest
{
protected:
    // Puts a copy of the schema-made database at `path`, changed by `sql` (several statements).
    static void prepareDatabase(const QString& path, const QString& sql);
};
