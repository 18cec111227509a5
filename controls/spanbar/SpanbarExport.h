// What the time bar's shared library shows to the programs that link it.
#pragma once

#include <QtCore/qglobal.h>

#if defined(SPANBAR_LIBRARY)
#define SPANBAR_EXPORT Q_DECL_EXPORT
#else
#define SPANBAR_EXPORT Q_DECL_IMPORT
#endif
