/*
 * Keeps URLs by registering an object as the desktop's handler for each scheme until it is
 * destroyed.
 */
#include "tests/support/UrlCatcher.h"

#include <QDesktopServices>

UrlCatcher::UrlCatcher(const QStringList& schemes) : m_schemes(schemes)
{
    // Qt finds the slot by this name.
    for (const QString& scheme : m_schemes)
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

UrlCatcher::~UrlCatcher()
{
    for (const QString& scheme : m_schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

void UrlCatcher::open(const QUrl& url)
{
    opened << url;
}
