/*
 * Pushes one wait cursor onto Qt's override stack; m_set makes sure release() and the destructor
 * pop it once.
 */
#include "core/ui/BusyPointer.h"

#include <QCursor>
#include <QGuiApplication>

BusyPointer::BusyPointer()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_set = true;
}

BusyPointer::~BusyPointer()
{
    release();
}

void BusyPointer::release()
{
    if (m_set) {
        QGuiApplication::restoreOverrideCursor();
        m_set = false;
    }
}
