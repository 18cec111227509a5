/*
 * Refills combos in three steps: remember what is shown, let a ComboRefill clear and fill the
 * combo, then restore the remembered item once the refill has ended. The lookup lists go through
 * refillFromList, which logs a talvora::Error and answers false, while fillcombo works on the
 * caller's recordset and lets errors out. The postcode lookup writes into existing boxes instead
 * and keeps itself from being entered again meanwhile. Icons come from one process-wide source
 * that is read through storedIcon.
 */
#include "core/ui/DataLinksCombos.h"

#include "core/DataLinks.h"
#include "core/cComboData.h"
#include "core/ui/ComboItems.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Recordset.h"
#include "platform/db/ValueText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <memory>
#include <vector>

namespace DataLinks {
namespace {

IconSource& iconSource()
{
    static IconSource source;
    return source;
}

QIcon artIcon(const QString& key)
{
    return storedIcon(QStringLiteral("art|") + key);
}

// One refill of a combo: drawing and the combo's signals are off while it is cleared and
// filled, the items go into its model in one step, and no item is chosen afterwards (the
// caller restores what was shown). Everything is put back however the refill ends.
class ComboRefill
{
public:
    // The blocker is a member set up before the body runs, so the clear already happens without
    // signals. The model is null when the combo has one of another kind; add then goes through the
    // combo itself.
    explicit ComboRefill(QComboBox* combo)
        : m_combo(combo), m_updates(combo->updatesEnabled()), m_blocker(combo),
          m_model(qobject_cast<QStandardItemModel*>(combo->model()))
    {
        m_combo->setUpdatesEnabled(false);
        m_combo->clear();
    }
    // Runs on an early return or an exception too. Items still pending are handed over first, so
    // drawing resumes on a finished list.
    ~ComboRefill()
    {
        finish();
        m_combo->setUpdatesEnabled(m_updates);
    }
    ComboRefill(const ComboRefill&) = delete;
    ComboRefill& operator=(const ComboRefill&) = delete;

    void add(const QString& text, const QString& key, const QIcon& icon = {})
    {
        if (!m_model) {
            ComboItems::addItem(m_combo, text, key, icon);
            return;
        }
        auto item = std::make_unique<QStandardItem>(icon, text);
        item->setData(key, ComboItems::KeyRole);
        m_pending.push_back(std::move(item));
    }

    // Runs once; the flag turns a second call, such as the destructor's after an explicit one,
    // into nothing.
    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        if (!m_pending.empty()) {
            QList<QStandardItem*> items;
            items.reserve(qsizetype(m_pending.size()));
            for (auto& item : m_pending)
                items.append(item.release()); // the model owns them from here
            m_pending.clear();
            m_model->invisibleRootItem()->appendRows(items);
        }
        // A combo chooses its first item by itself when rows arrive in an empty one. This undoes
        // that while signals are still blocked, so no handler sees the passing choice.
        m_combo->setCurrentIndex(-1);
        m_blocker.unblock();
    }

private:
    QComboBox* m_combo;
    // The state found at the start, so a combo whose drawing the caller had already switched off
    // stays that way.
    bool m_updates;
    QSignalBlocker m_blocker;
    QStandardItemModel* m_model;
    std::vector<std::unique_ptr<QStandardItem>> m_pending;
    bool m_finished = false;
};

bool isEmpty(const Db::Recordset& recordset)
{
    return recordset.eof() && recordset.bof();
}

// The field's ordinal, found once for the whole list; a missing or ambiguous name raises.
int ordinalOf(const Db::Recordset& recordset, const QString& name)
{
    const int ordinal = recordset.fieldIndex(name);
    if (ordinal < 0)
        recordset.value(name);
    return ordinal;
}

// Adds a row per record from the first record on; rows with a Null key or text are left out.
void addRecords(ComboRefill& fill, Db::Recordset& recordset, int keyAt, int textAt, bool withIcons)
{
    recordset.moveFirst();
    for (; !recordset.eof(); recordset.moveNext()) {
        const QVariant key = recordset.value(keyAt);
        const QVariant text = recordset.value(textAt);
        if (!key.isValid() || !text.isValid())
            continue;
        const QString keyText = Db::valueText(key);
        fill.add(Db::valueText(text), keyText, withIcons ? artIcon(keyText) : QIcon());
    }
}

// Refills the combo from the lookup list, re-queried first, and leaves the list's recordset on
// its first row for the next filler. True when the list had rows; a failure is logged.
bool refillFromList(QComboBox* combo, cComboData& list, const QString& keyField,
                    const QString& textField, bool withIcons)
{
    try {
        ComboRefill fill(combo);
        list.Requery();
        Db::Recordset& recordset = list.Recordset();
        if (isEmpty(recordset))
            return false;
        addRecords(fill, recordset, ordinalOf(recordset, keyField), ordinalOf(recordset, textField),
                   withIcons);
        recordset.moveFirst();
        return true;
    } catch (const talvora::Error& error) {
        qCWarning(lcLists).noquote()
            << "A lookup list could not fill its combo:" << error.message();
        return false;
    }
}

} // namespace

void fillcombo(QComboBox* combo, Db::Recordset& recordset, bool addBlank)
{
    // Must be read before the refill, whose constructor clears the combo.
    const ComboItems::Shown before = ComboItems::shown(combo);
    const bool hadRecords = !isEmpty(recordset);
    {
        // The inner block ends the refill before the restore below; otherwise its destructor would
        // set the index back to -1 and the restore would be lost.
        ComboRefill fill(combo);
        if (addBlank)
            fill.add(QString(), QString());
        if (hadRecords)
            addRecords(fill, recordset, 0, 1, false);
    }
    // Without records nothing is chosen, not even the blank item that addBlank put in.
    if (hadRecords)
        ComboItems::restore(combo, before);
}

void fillcombodata(QComboBox* combo, cComboData& list, const QString& keyField,
                   const QString& textField, bool withIcons)
{
    const ComboItems::Shown before = ComboItems::shown(combo);
    if (refillFromList(combo, list, keyField, textField, withIcons))
        ComboItems::restore(combo, before);
}

void fillartcombo(QComboBox* combo)
{
    fillcombodata(combo, gArts(), QStringLiteral("k"), QStringLiteral("name"), true);
    // Covers a combo that showed nothing before and one whose former art has left the list. After
    // a failed query the count is 0 and nothing is chosen.
    if (ComboItems::text(combo).isEmpty() && combo->count() > 0)
        combo->setCurrentIndex(0);
}

void filldojangcombo(QComboBox* combo)
{
    const ComboItems::Shown before = ComboItems::shown(combo);
    refillFromList(combo, gDojangsAll(), QStringLiteral("k"), QStringLiteral("dojang"), false);
    // Restores even when the list is empty or failed, unlike fillcombodata, so a text typed in an
    // editable combo is kept.
    ComboItems::restore(combo, before);
}

void lookuppostcode(QComboBox* state, QComboBox* country, QLineEdit* postcode,
                    const QString& suburb)
{
    // Writing a state or country below makes the combo signal a change, and a handler that looks
    // the postcode up again would come back here; it leaves at once.
    if (gLoadingLists())
        return;
    LoadingListsGuard guard;
    try {
        const QString stateText = state ? ComboItems::text(state) : QString();
        const QString countryText = country ? ComboItems::text(country) : QString();
        const auto row = firstPostcodeRow(suburb, stateText, countryText);
        if (!row)
            return;
        // Goes by the text read before the query, the same that narrowed it. Spaces alone count as
        // blank, and a null combo is passed over.
        if (state && stateText.trimmed().isEmpty())
            ComboItems::setText(state, row->state);
        if (country && countryText.trimmed().isEmpty())
            ComboItems::setText(country, row->country);
        if (postcode)
            postcode->setText(row->postcode);
    } catch (const talvora::Error& error) {
        qCWarning(lcLists).noquote() << "The postcode lookup failed:" << error.message();
    }
}

void filldaycombo(QComboBox* combo)
{
    // The days 11 to 13 match no case and keep "th": 11 gives "11th", while 21 gives "21st" with
    // the key "21".
    for (int day = 1; day <= 31; ++day) {
        const char* suffix = "th";
        if (day == 1 || day == 21 || day == 31)
            suffix = "st";
        else if (day == 2 || day == 22)
            suffix = "nd";
        else if (day == 3 || day == 23)
            suffix = "rd";
        ComboItems::addItem(combo, QString::number(day) + QLatin1String(suffix),
                            QString::number(day));
    }
}

void setIconSource(IconSource source)
{
    iconSource() = std::move(source);
}

QIcon storedIcon(const QString& imageKey)
{
    const IconSource& source = iconSource();
    return source ? source(imageKey) : QIcon();
}

} // namespace DataLinks
