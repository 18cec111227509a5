/*
 * Lets the user choose new colours for a Spanbar and leaves the bar as it is until they are
 * applied. load copies the bar's colours and palette, each colour picked is kept under its
 * property's name, and apply writes just those picks back. The combo box text is the key in both
 * hashes, so it has to stay equal to the names in the table.
 */
#include "controls/spanbar/SpanbarColourPage.h"

#include "controls/spanbar/Spanbar.h"
#include "controls/spanbar/SpanbarColor.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace {

struct ColourProperty
{
    const char* name;
    uint (Spanbar::*get)() const;
    void (Spanbar::*set)(uint);
};

const ColourProperty ColourProperties[] = {
    {"IntervalColor", &Spanbar::IntervalColor, &Spanbar::setIntervalColor},
    {"IntervalTextColor", &Spanbar::IntervalTextColor, &Spanbar::setIntervalTextColor},
    {"BackgroundColor", &Spanbar::BackgroundColor, &Spanbar::setBackgroundColor},
    {"ForegroundColor", &Spanbar::ForegroundColor, &Spanbar::setForegroundColor},
};

} // namespace

SpanbarColourPage::SpanbarColourPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_property = new QComboBox(this);
    m_property->setObjectName(QStringLiteral("cboProperty"));
    for (const ColourProperty& property : ColourProperties)
        m_property->addItem(QString::fromLatin1(property.name));
    form->addRow(QStringLiteral("&Properties:"), m_property);
    layout->addLayout(form);

    m_picker = new QColorDialog(this);
    m_picker->setObjectName(QStringLiteral("clrPicker"));
    m_picker->setWindowFlags(Qt::Widget);
    m_picker->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    layout->addWidget(m_picker);

    // Connected after the combo box is filled, because adding the first item already changes the
    // current index.
    connect(m_property, &QComboBox::currentIndexChanged, this,
            &SpanbarColourPage::cboProperty_Change);
    connect(m_picker, &QColorDialog::currentColorChanged, this, [this](const QColor& colour) {
        // setCurrentColor sends this signal too. Without the flag, merely showing a property would
        // count as a pick, and apply would replace a system colour by a plain one.
        if (!m_loading)
            m_picked.insert(m_property->currentText(), SpanbarColor::fromColor(colour));
    });
}

void SpanbarColourPage::load(const Spanbar& bar)
{
    m_picked.clear();
    m_barPalette = bar.palette();
    for (const ColourProperty& property : ColourProperties)
        m_values.insert(QString::fromLatin1(property.name), (bar.*property.get)());
    cboProperty_Change();
}

void SpanbarColourPage::cboProperty_Change()
{
    const QString name = m_property->currentText();
    // A pick made since the last load wins over the loaded value, so going back to a property
    // shows the last choice.
    const uint colour = m_picked.value(name, m_values.value(name));
    m_loading = true;
    m_picker->setCurrentColor(SpanbarColor::translate(colour, m_barPalette));
    m_loading = false;
}

void SpanbarColourPage::apply(Spanbar& bar) const
{
    for (const ColourProperty& property : ColourProperties) {
        const QString name = QString::fromLatin1(property.name);
        if (m_picked.contains(name))
            (bar.*property.set)(m_picked.value(name));
    }
}
