#include "settings/ui/GeneralPage.h"

#include "core/TypedNumbers.h"
#include "core/DBCalls.h"
#include "core/ui/ComboItems.h"
#include "core/ui/DataLinksCombos.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "settings/ui/StylesBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <limits>

namespace {
const QString kOrganisation = QStringLiteral("Organisation");
const QString kInstructor = QStringLiteral("Instructor");

QString boolText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}
} // namespace

GeneralPage::GeneralPage(QWidget* parent) : OptionsPage(parent)
{
    setObjectName(QStringLiteral("pgeneral"));
    txtOrgName = new QLineEdit(this);
    txtOrgName->setObjectName(QStringLiteral("txtOrgName"));
    cmbInstructor = new QComboBox(this);
    cmbInstructor->setObjectName(QStringLiteral("cmbInstructor"));
    chkCalls = new QCheckBox(QStringLiteral("Auto Schedule Calls 1, 2, and 3"), this);
    chkCalls->setObjectName(QStringLiteral("chkCalls"));
    chkUpdates = new QCheckBox(QStringLiteral("Automatically check for Updates"), this);
    chkUpdates->setObjectName(QStringLiteral("chkUpdates"));
    txtphoto = new QLineEdit(this);
    txtphoto->setObjectName(QStringLiteral("txtphoto"));
    txtphoto->setMaximumWidth(80);
    txtphoto->installEventFilter(this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Organisation:"), txtOrgName);
    form->addRow(QStringLiteral("Default Instructor:"), cmbInstructor);
    auto* photo = new QHBoxLayout;
    photo->addWidget(new QLabel(QStringLiteral("Photos Expire after"), this));
    photo->addWidget(txtphoto);
    photo->addWidget(new QLabel(QStringLiteral("days"), this));
    photo->addStretch();

    arts = new StylesBox(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(chkCalls);
    layout->addWidget(chkUpdates);
    layout->addLayout(photo);
    layout->addWidget(arts, 1);

    connect(chkCalls, &QCheckBox::clicked, this, &OptionsPage::changed);
    connect(txtphoto, &QLineEdit::textChanged, this, &OptionsPage::changed);
}

void GeneralPage::loadpeople()
{
    const auto people = DBCalls::gConn().openRecordset(
        QStringLiteral("SELECT Members.k, [Given Names] & ' ' & [Surname] & ' (' & "
                       "[Membership Number] & ')' From Members ORDER BY Members.[Given Names], "
                       "Members.Surname, Members.k"));
    DataLinks::fillcombo(cmbInstructor, *people, false);
}

void GeneralPage::load()
{
    const QSignalBlocker photoQuiet(txtphoto);
    const DBCalls::SettingsCache& cache = DBCalls::settings();
    loadpeople();
    chkUpdates->setChecked(cache.gCheckUpdates);
    txtphoto->setText(cache.gPhotoExpires > 0 ? QString::number(cache.gPhotoExpires) : QString());
    txtOrgName->setText(DBCalls::getsysvar(kOrganisation, QString()));
    chkCalls->setChecked(cache.gAutoCalls);
    arts->loadarts();
    cmbInstructor->setCurrentIndex(-1);
    ComboItems::selectKey(cmbInstructor, DBCalls::getsysvar(kInstructor, QString()));
    if (ComboItems::currentKey(cmbInstructor).isEmpty() && cmbInstructor->count() > 0)
        cmbInstructor->setCurrentIndex(0);
}

qint16 GeneralPage::photoDays() const
{
    const auto days = TypedNumbers::leadingWhole(txtphoto->text().trimmed());
    if (!days || *days < std::numeric_limits<qint16>::min() ||
        *days > std::numeric_limits<qint16>::max())
        return DBCalls::settings().gPhotoExpires;
    return qint16(*days);
}

void GeneralPage::save()
{
    DBCalls::setsysvar(kInstructor, ComboItems::currentKey(cmbInstructor));
    DBCalls::setsysvar(kOrganisation, txtOrgName->text());
    DBCalls::setsysvar(QStringLiteral("Auto Calls"), boolText(chkCalls->isChecked()));
    DBCalls::setsysvar(QStringLiteral("Check for Updates"), boolText(chkUpdates->isChecked()));
    DBCalls::setsysvar(QStringLiteral("Photo Expires"), QString::number(photoDays()));
    arts->saveDisplay();
}

void GeneralPage::saved()
{
    DBCalls::SettingsCache& cache = DBCalls::settings();
    cache.gAutoCalls = chkCalls->isChecked();
    cache.gCheckUpdates = chkUpdates->isChecked();
    cache.gPhotoExpires = photoDays();
}

bool GeneralPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtphoto && event->type() == QEvent::FocusOut)
        txtphoto_LostFocus();
    return OptionsPage::eventFilter(watched, event);
}

// The box shows the number it will be read as ("30 days" becomes 30, "12.5" stays).
void GeneralPage::txtphoto_LostFocus()
{
    txtphoto->setText(QString::number(TypedNumbers::leadingNumber(txtphoto->text()), 'g', 15));
}
