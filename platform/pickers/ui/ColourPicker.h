// A button showing a colour that the user changes through the colour dialog. The colour is a
// stored colour value (0x00BBGGRR: red in the low byte), as the database keeps colours.
#pragma once

#include <QColor>
#include <QToolButton>
#include <functional>
#include <optional>

class ColourPicker : public QToolButton
{
    Q_OBJECT

public:
    explicit ColourPicker(QWidget* parent = nullptr);

    qint32 colour() const { return m_colour; }
    // Set by the program: no change is reported.
    void setColour(qint32 stored);

    static QColor toColor(qint32 stored);
    static qint32 fromColor(const QColor& colour);

    // How the user is asked for a colour: the current one in, the chosen one out, nothing when
    // cancelled. By default the colour dialog.
    using Chooser = std::function<std::optional<QColor>(const QColor& current, QWidget* parent)>;
    static void setChooser(Chooser chooser);

signals:
    // The user chose another colour.
    void colourChanged(qint32 stored);

private:
    void choose();
    void showColour();

    qint32 m_colour = 0xffffff;
};
