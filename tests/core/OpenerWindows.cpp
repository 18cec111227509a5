// The stand-in windows' calls, logged for the opener and broadcast tests.
#include "tests/core/OpenerWindows.h"

#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"

#include <QComboBox>
#include <QVBoxLayout>

namespace openertest {

// The list is built on the first call and shared by every window in the process. Entries stay
// until a caller clears them through the returned reference, so a test that compares the whole log
// has to start from an empty one.
QStringList& callLog()
{
    static QStringList log;
    return log;
}

void RecordWindow::log(const QString& text) const
{
    callLog() << WindowFactory::kindOf(this) + QLatin1Char('.') + text;
}

void RecordWindow::showEvent(QShowEvent* event)
{
    // Logged at show time, so the entry's place in the log tells whether a window was loaded
    // before or after it appeared.
    log(QStringLiteral("shown"));
    QWidget::showEvent(event);
}

void frmStudent::set_student(const QString& key, const QString& location, int& tab,
                             const QString& art)
{
    // The throw comes before the key is stored and the call logged: a failed load leaves k as it
    // was and adds no entry. The flag is static, so it holds for every instance until it is reset.
    if (failLoad)
        throw std::runtime_error("member row unreadable");
    k = key;
    log(QStringLiteral("set_student(%1,%2,%3,%4)").arg(key, location).arg(tab).arg(art));
}

bool frmReport::setreport(const QString& key)
{
    log(QStringLiteral("setreport(%1)").arg(key));
    // A declined report is still logged but keeps its former key, so reuseKey does not claim a
    // report that was never loaded.
    if (accept)
        k = key;
    return accept;
}

void frmReport::duplicate()
{
    // The key changes with the copy: "R1" becomes "copy of R1", so the window no longer answers to
    // the original's key.
    k = QStringLiteral("copy of ") + k;
    log(QStringLiteral("duplicate"));
}

QString frmPayment::reuseKey() const
{
    // Worked out from both payer fields on each call, so the result follows the latest setup.
    return Routines::paymentReuseKey(payerk, fixedpayerk);
}

void frmPayment::setup(const QString& payer, QObject* source, int row, const QString& fixedPayer)
{
    payerk = payer;
    fixedpayerk = fixedPayer;
    log(QStringLiteral("setup(%1,%2,%3,%4)")
            .arg(payer, source ? source->objectName() : QStringLiteral("none"))
            .arg(row)
            .arg(fixedPayer));
}

void frmPayment::MY_tlstBills_DragDrop(QObject* source)
{
    log(QStringLiteral("drop(%1)").arg(source->objectName()));
}

frmEvent::frmEvent() : years(new QComboBox(this))
{
    WindowKinds::mark(this, EventKind);
    for (const char* year : {"2023", "2024", "2025"})
        years->addItem(QLatin1String(year), QLatin1String(year));
}

void frmEvent::setyear(int year)
{
    // A year outside 2023 to 2025 gives index -1, which clears the selection; setevent then logs
    // an empty year.
    years->setCurrentIndex(years->findData(QString::number(year)));
}

void frmEvent::setevent(const QString& key)
{
    k = key;
    // The year shown is the combo's at this moment, so the entry reveals whether setyear ran
    // first.
    log(QStringLiteral("setevent(%1) in %2").arg(key, years->currentText()));
}

void frmEvent::inited()
{
    log(QStringLiteral("inited"));
}

void frmEvent::highlightstudent(const QString& memberKey)
{
    log(QStringLiteral("highlightstudent(%1)").arg(memberKey));
}

void frmEvent::reloadevent()
{
    log(QStringLiteral("reloadevent"));
}

void frmPurchaseOrder::set_PO(const QString& key, const QString& supplierKey)
{
    k = key;
    log(QStringLiteral("set_PO(%1,%2)").arg(key, supplierKey));
}

void frmPurchaseOrder::addDropItems(QObject* source)
{
    log(QStringLiteral("addDropItems(%1)").arg(source->objectName()));
}

bool frmItemEdit::set_icon(const QString& key, const QString& categoryKey)
{
    // Unlike frmReport, the key is taken even when the call returns false.
    k = key;
    log(QStringLiteral("set_icon(%1,%2)").arg(key, categoryKey));
    return accept;
}

void frmItemEdit::selectSize(const QString& key)
{
    log(QStringLiteral("selectSize(%1)").arg(key));
}

void frmDojang::set_dojang(const QString& key, QWidget* caller, QComboBox* combo)
{
    log(QStringLiteral("set_dojang(%1,%2,%3)")
            .arg(key, caller ? caller->objectName() : QStringLiteral("none"),
                 combo ? combo->objectName() : QStringLiteral("none")));
}

dlgcontractconfig::dlgcontractconfig() : vfrom(new QDateEdit(this))
{
    vfrom->setObjectName(QStringLiteral("vfrom"));
}

void dlgcontractconfig::setcontractrel(const QString& key)
{
    k = key;
    log(QStringLiteral("setcontractrel(%1)").arg(key));
}

void dlgcontractconfig::addStudents(QObject* list)
{
    log(QStringLiteral("addStudents(%1)").arg(list->objectName()));
}

void dlgcontractconfig::setpayer(QObject* list)
{
    log(QStringLiteral("setpayer(%1)").arg(list->objectName()));
}

void dlgfee::set_fee(const QString& key, QWidget* owner, const QString& category)
{
    // Not a RecordWindow, so it writes its own prefix.
    callLog() << QStringLiteral("dlgfee.set_fee(%1,%2,%3)")
                     .arg(key, owner ? owner->objectName() : QStringLiteral("none"), category);
}

int dlgfee::exec()
{
    // Stands in for the modal loop: the user closes the dialog at once.
    parentAtExec = parentWidget();
    // QDialog::exec, which would make the dialog modal itself, is not called, so this records the
    // modality set beforehand. Being static, both values can be read after the dialog is gone.
    modalAtExec = windowModality() == Qt::ApplicationModal;
    callLog() << QStringLiteral("dlgfee.exec");
    return QDialog::Accepted;
}

LocationWindow::LocationWindow() : locations(new QComboBox(this))
{
    locations->addItem(QStringLiteral("Old Hall"), QStringLiteral("HQ.old"));
}

frmSched::frmSched() : locations(new QComboBox(this))
{
    locations->addItem(QStringLiteral("Old Hall"), QStringLiteral("HQ.old"));
}

} // namespace openertest
