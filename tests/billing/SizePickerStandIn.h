// The size and quantity picker, standing in for the stock library's: it keeps what it was set up
// with, and its OK orders `quantity` units of the item at `price` with one tax object.
#pragma once

#include "billing/cTax.h"
#include "core/ui/SizePicker.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"

#include <QPointer>
#include <QWidget>

namespace StandIn {

// Named as the kind it stands in for, so that the factory's lookups by kind find it.
class dlgspecorder : public QWidget, public SizePickerWindow
{
    Q_OBJECT
    Q_INTERFACES(SizePickerWindow)
public:
    struct Setup
    {
        QString itemKey, family, memberKey, memberName, caption;
    };
    static inline QList<Setup> setups;
    static inline int quantity = 1;
    static inline Db::Currency price;
    static inline QString taxdetail;

    static void install()
    {
        setups.clear();
        WindowFactory::registerKind(SizePickerKind, [] { return new dlgspecorder; });
    }

    void setup(QWidget* owner, const QString& itemKey, const QVariant& family,
               const QString& memberKey, const QString& memberName, const QString& caption) override
    {
        m_owner = owner;
        m_itemKey = itemKey;
        setups.append({itemKey, family.toString(), memberKey, memberName, caption});
    }

    void doOrder() override
    {
        Billing::cTax tax;
        tax.oldorder(taxdetail, price, price);
        if (auto* target = qobject_cast<SizePickerOwner*>(m_owner.data()))
            target->add_items(quantity, m_itemKey, setups.last().caption, price, price, &tax,
                              QStringLiteral("Size 3"));
        close();
    }

    QWidget* owner() const override { return m_owner; }

private:
    QPointer<QWidget> m_owner;
    QString m_itemKey;
};

} // namespace StandIn
