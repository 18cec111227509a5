#include "settings/ui/MemberNumbersPage.h"

#include "core/DBCalls.h"
#include "core/MemberNumbers.h"
#include "core/TypedNumbers.h"
#include "core/ui/TypedBoxes.h"
#include "platform/base/Clock.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <iterator>
#include <limits>
#include <vector>

namespace {
// The row's columns as the Jet SQL names them, and their names on the page.
const std::pair<QString, QString> kColumns[] = {
    {QStringLiteral("[use]"), QStringLiteral("Use Automatic Membership Number Generator")},
    {QStringLiteral("[pattern]"), QStringLiteral("Pattern")},
    {QStringLiteral("[sequence next]"), QStringLiteral("Start at")},
    {QStringLiteral("[sequence format]"), QStringLiteral("Format of %num")},
    {QStringLiteral("[sequence cycle]"), QStringLiteral("Reset to 1 for first member of the year")},
    {QStringLiteral("[date format]"), QStringLiteral("Format of %date")}};

// What a new school database starts with, for a database that lost its row.
struct Seed
{
    bool use = false;
    QString pattern = QStringLiteral("%num");
    qint64 next = 1;
    QString sequenceFormat = QStringLiteral("0000");
    bool cycle = false;
    QString dateFormat = QStringLiteral("yyyy");
};

// The start is the number the box's text begins with; the number after it must still be
// kept, as the sequence moves on from it.
const TypedNumbers::NumberRule kStartRule =
    TypedNumbers::NumberRule::leadingCount(1, std::numeric_limits<qint32>::max() - 1, true);

qint32 startOf(const QLineEdit* box)
{
    return TypedBoxes::count(box, kStartRule);
}

QLineEdit* lineEdit(QWidget* parent, const char* name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}
} // namespace

MemberNumbersPage::MemberNumbersPage(QWidget* parent) : OptionsPage(parent)
{
    setObjectName(QStringLiteral("pmembernumbers"));
    chkusegen = new QCheckBox(QStringLiteral("Use Automatic Membership Number Generator"), this);
    chkusegen->setObjectName(QStringLiteral("chkusegen"));
    txtpattern = lineEdit(this, "txtpattern");

    fnum = new QGroupBox(QStringLiteral("%num"), this);
    fnum->setObjectName(QStringLiteral("fnum"));
    txtnum = lineEdit(fnum, "txtnum");
    txtnumformat = lineEdit(fnum, "txtnumformat");
    Check1 = new QCheckBox(QStringLiteral("Reset to 1 for first member of the year"), fnum);
    Check1->setObjectName(QStringLiteral("Check1"));
    auto* numForm = new QFormLayout(fnum);
    numForm->addRow(QStringLiteral("Start at:"), txtnum);
    numForm->addRow(QStringLiteral("Format:"), txtnumformat);
    numForm->addRow(Check1);

    fdate = new QGroupBox(QStringLiteral("%date"), this);
    fdate->setObjectName(QStringLiteral("fdate"));
    txtdateformat = lineEdit(fdate, "txtdateformat");
    auto* dateForm = new QFormLayout(fdate);
    dateForm->addRow(QStringLiteral("Format:"), txtdateformat);

    lbleg = new QLabel(QStringLiteral("EXAMPLE"), this);
    lbleg->setObjectName(QStringLiteral("lbleg"));
    QFont big = lbleg->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    lbleg->setFont(big);

    auto* patternForm = new QFormLayout;
    patternForm->addRow(QStringLiteral("Pattern:"), txtpattern);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chkusegen);
    layout->addLayout(patternForm);
    layout->addWidget(fnum);
    layout->addWidget(fdate);
    layout->addWidget(lbleg);
    layout->addWidget(new QLabel(QStringLiteral("Use '%date' to include the date variable, and "
                                                "'%num' to include the number variable."),
                                 this));
    layout->addStretch();

    connect(txtpattern, &QLineEdit::textChanged, this, &MemberNumbersPage::txtpattern_Change);
    for (QLineEdit* box : {txtnum, txtnumformat, txtdateformat})
        connect(box, &QLineEdit::textChanged, this, &MemberNumbersPage::field_Change);
    TypedBoxes::keepNumber(txtnum, kStartRule);
}

void MemberNumbersPage::loadmembernumbers()
{
    const auto row = readRow();
    Seed s;
    if (m_hasRow) {
        s.use = row->boolValue(QStringLiteral("use"));
        s.pattern = row->textOr(QStringLiteral("pattern"), QString());
        s.next = row->longValue(QStringLiteral("sequence next"));
        s.sequenceFormat = row->textOr(QStringLiteral("sequence format"), QString());
        s.cycle = row->boolValue(QStringLiteral("sequence cycle"));
        s.dateFormat = row->textOr(QStringLiteral("date format"), QString());
    }
    chkusegen->setChecked(s.use);
    txtpattern->setText(s.pattern);
    txtnum->setText(QString::number(s.next));
    txtnumformat->setText(s.sequenceFormat);
    Check1->setChecked(s.cycle);
    txtdateformat->setText(s.dateFormat);
    txtpattern_Change(); // the frames follow even an unchanged text
    m_shown = shownValues();
}

QVariantList MemberNumbersPage::shownValues() const
{
    return {chkusegen->isChecked(), txtpattern->text(),  startOf(txtnum),
            txtnumformat->text(),   Check1->isChecked(), txtdateformat->text()};
}

// Saving again would meet the same setting: the page shows the row as stored.
void MemberNumbersPage::rolledBack()
{
    if (m_showStored)
        loadmembernumbers();
    m_showStored = false;
}

// The row as stored, kept as the conditions of the next save; its cursor for the page to fill.
std::unique_ptr<Db::Recordset> MemberNumbersPage::readRow()
{
    auto row = DBCalls::gConn().openNative(
        QStringLiteral("SELECT rowid AS [row], * FROM [member generation]"));
    m_hasRow = !row->eof();
    m_read.clear();
    if (m_hasRow) {
        m_rowid = row->value(QStringLiteral("row"));
        for (const auto& column : kColumns)
            m_read << row->value(column.first.mid(1, column.first.size() - 2));
    }
    return row;
}

// What the page shows is now what the next save starts from.
void MemberNumbersPage::saved()
{
    readRow();
    m_shown = shownValues();
}

void MemberNumbersPage::txtpattern_Change()
{
    const QString pattern = txtpattern->text();
    fnum->setEnabled(pattern.contains(QLatin1String("%num"), Qt::CaseSensitive));
    fdate->setEnabled(pattern.contains(QLatin1String("%date"), Qt::CaseSensitive));
    emit changed();
    showexample();
}

void MemberNumbersPage::field_Change()
{
    emit changed();
    showexample();
}

void MemberNumbersPage::showexample()
{
    // A start the box refuses gives no number to show: the box says it is wrong.
    const bool numbered = txtpattern->text().contains(QLatin1String("%num"), Qt::CaseSensitive);
    if (numbered && !TypedBoxes::read({txtnum, {}, kStartRule}).readable) {
        lbleg->setText(QStringLiteral("(no number to start at)"));
        return;
    }
    lbleg->setText(Routines::formatmembernumber(txtpattern->text(), startOf(txtnum),
                                                txtnumformat->text(), txtdateformat->text()));
}

// The start is kept as a whole number; one too large for it is refused rather than cut.
bool MemberNumbersPage::check(CheckStep step)
{
    return step != CheckStep::Entries ||
           TypedBoxes::readableOrSay({{txtnum, QStringLiteral("Start at"), kStartRule}});
}

void MemberNumbersPage::savemembernumbers()
{
    Db::Connection& conn = DBCalls::gConn();
    const QVariantList now = shownValues();
    if (!m_hasRow) {
        // The generator stops at a Null [last], so the new row starts from today.
        conn.execNative(QStringLiteral("INSERT INTO [member generation] ([last]) VALUES (?1)"),
                        {Clock::now()});
        conn.execNative(QStringLiteral("UPDATE [member generation] SET [use]=?1, [pattern]=?2, "
                                       "[sequence next]=?3, [sequence format]=?4, "
                                       "[sequence cycle]=?5, [date format]=?6"),
                        now);
        return;
    }
    // Only the settings changed here, each on condition that it is as read: another desk's
    // change to another one stays, and one to the same refuses the save by name.
    std::vector<Db::FieldEdit> fields;
    for (qsizetype i = 0; i < qsizetype(std::size(kColumns)); ++i)
        fields.push_back({kColumns[i].first, kColumns[i].second, m_read.value(i), now.at(i)});
    try {
        Db::updateEdited(conn,
                         {QStringLiteral("[member generation]"),
                          QStringLiteral("rowid"),
                          m_rowid,
                          QStringLiteral("member numbering"),
                          {}},
                         fields, m_shown);
    } catch (const Db::RecordElsewhereError&) {
        m_showStored = true;
        throw;
    }
}
