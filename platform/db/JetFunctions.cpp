#include "platform/db/JetFunctions.h"
namespace Db { void registerJetFunctions(sqlite3*, const Connection*) {} }
