// The menu stand-in windows.
#include "tests/menus/MenuTestWindows.h"

#include "platform/grid/ui/GridView.h"

namespace menutest {

QStringList& callLog()
{
    static QStringList log;
    return log;
}

ListWindow::ListWindow() : list(new GridView(this))
{
    list->setObjectName(QStringLiteral("tlstList"));
}

Grid& ListWindow::grid() const
{
    return list->grid();
}

frmStudent::frmStudent() : surname(new QLineEdit(this))
{
    WindowKinds::mark(this, StudentKind);
    surname->setObjectName(QStringLiteral("txtSurname"));
}

void frmStudent::set_student(const QString& key, const QString& venue, int& tab, const QString& art)
{
    // reuseKey() answers k, so from here on the window counts as the one showing this record.
    k = key;
    surname->clear();
    callLog() << QStringLiteral("set_student(%1,%2,%3,%4)").arg(key, venue).arg(tab).arg(art);
}

void frmStudent::copystudentdetails(const QString& key)
{
    surname->setText(QStringLiteral("family of ") + key);
    callLog() << QStringLiteral("copystudentdetails(%1)").arg(key);
}

void frmPayment::setup(const QString& payer, QObject* source, int row, const QString& fixedPayer)
{
    // A payment may be set up without a source list, which is logged as "none". The drop handler
    // below, in contrast, needs a source.
    callLog() << QStringLiteral("payment(%1,%2,%3,%4)")
                     .arg(payer, source ? source->objectName() : QStringLiteral("none"))
                     .arg(row)
                     .arg(fixedPayer);
}

void frmPayment::MY_tlstBills_DragDrop(QObject* source)
{
    callLog() << QStringLiteral("payment drop(%1)").arg(source->objectName());
}

} // namespace menutest
