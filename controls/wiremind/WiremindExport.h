// What the connection control's shared library shows to the programs that link it.
#pragma once

#include <QtCore/qglobal.h>

#if defined(WIREMIND_LIBRARY)
#define WIREMIND_EXPORT Q_DECL_EXPORT
#else
#define WIREMIND_EXPORT Q_DECL_IMPORT
#endif
