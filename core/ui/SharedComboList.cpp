#include "core/ui/SharedComboList.h"

#include "core/cComboData.h"
#include "core/ui/ComboItems.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Recordset.h"
#include "platform/db/ValueText.h"

#include <QComboBox>
#include <QHash>
#include <QLoggingCategory>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <memory>
#include <utility>
#include <vector>

namespace SharedComboList {
namespace {

using Rows = std::vector<std::pair<QString, QString>>; // key, text

// Holds the model for its combo, and goes with it. No meta-object of its own: found among the
// combo's children by its type.
class Keeper : public QObject
{
public:
    explicit Keeper(QComboBox* combo) : QObject(combo) {}
    std::shared_ptr<QStandardItemModel> model;
};

// The model last made for each list and pair of fields, while a combo reads it.
QHash<QString, std::weak_ptr<QStandardItemModel>>& models()
{
    static QHash<QString, std::weak_ptr<QStandardItemModel>> made;
    return made;
}

Rows readRows(cComboData& list, const QString& keyField, const QString& textField)
{
    Rows rows;
    list.Requery();
    Db::Recordset& recordset = list.Recordset();
    if (recordset.eof() && recordset.bof())
        return rows;
    const int keyAt = recordset.fieldIndex(keyField);
    const int textAt = recordset.fieldIndex(textField);
    if (keyAt < 0)
        recordset.value(keyField); // raises, naming the field
    if (textAt < 0)
        recordset.value(textField);
    for (recordset.moveFirst(); !recordset.eof(); recordset.moveNext()) {
        const QVariant key = recordset.value(keyAt);
        const QVariant text = recordset.value(textAt);
        if (key.isValid() && text.isValid())
            rows.emplace_back(Db::valueText(key), Db::valueText(text));
    }
    recordset.moveFirst();
    return rows;
}

bool holds(const QStandardItemModel& model, const Rows& rows)
{
    if (model.rowCount() != qsizetype(rows.size()))
        return false;
    for (int i = 0; i < model.rowCount(); ++i) {
        const QStandardItem* item = model.item(i);
        if (item->text() != rows[i].second ||
            item->data(ComboItems::KeyRole).toString() != rows[i].first)
            return false;
    }
    return true;
}

std::shared_ptr<QStandardItemModel> modelOf(const Rows& rows)
{
    auto model = std::make_shared<QStandardItemModel>();
    QList<QStandardItem*> items;
    items.reserve(qsizetype(rows.size()));
    for (const auto& [key, text] : rows) {
        auto* item = new QStandardItem(text); // the model owns it from the append on
        item->setData(key, ComboItems::KeyRole);
        items.append(item);
    }
    model->invisibleRootItem()->appendRows(items);
    return model;
}

} // namespace

void fill(QComboBox* combo, cComboData& list, const QString& keyField, const QString& textField)
{
    const ComboItems::Shown before = ComboItems::shown(combo);
    Rows rows;
    try {
        rows = readRows(list, keyField, textField);
    } catch (const talvora::Error& error) {
        qCWarning(lcLists).noquote()
            << "A lookup list could not fill its combo:" << error.message();
    }
    const QString name = QString::number(quintptr(&list)) + QLatin1Char('|') + keyField +
                         QLatin1Char('|') + textField;
    std::shared_ptr<QStandardItemModel> model = models().value(name).lock();
    if (!model || !holds(*model, rows)) {
        model = modelOf(rows);
        models().insert(name, model);
    }
    Keeper* keeper = nullptr;
    for (QObject* child : combo->children()) {
        if (auto* held = dynamic_cast<Keeper*>(child))
            keeper = held;
    }
    if (!keeper)
        keeper = new Keeper(combo);
    {
        const QSignalBlocker quiet(combo);
        // Nothing typed goes into the rows every window reads.
        combo->setInsertPolicy(QComboBox::NoInsert);
        if (combo->model() != model.get())
            combo->setModel(model.get()); // the combo's own model, parented to it, goes
        combo->setCurrentIndex(-1);
    }
    // Only now the model this combo read before may go.
    keeper->model = std::move(model);
    if (!rows.empty())
        ComboItems::restore(combo, before);
}

} // namespace SharedComboList
