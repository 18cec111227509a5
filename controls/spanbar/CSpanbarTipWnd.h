// The small window beside the bar that shows an interval's times and length: several lines,
// separator lines, optional pictures and a drop shadow, shown without taking the focus.
#pragma once

#include "controls/spanbar/CSpanbarInterval.h"
#include "controls/spanbar/SpanbarExport.h"

#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

class SpanbarScale;
class SpanbarTimeFormat;

class SPANBAR_EXPORT CSpanbarTipWnd : public QWidget
{
    Q_OBJECT

public:
    // Room the shadow takes at the right and the bottom.
    static constexpr int ShadowSize = 5;

    explicit CSpanbarTipWnd(QWidget* owner, bool shadow = true);

    // Cuts the text into lines and sizes the window to fit, its top-left corner kept. A line
    // that starts with a carriage return gets a separator line; one that starts with the
    // character 7 shows the picture its next two digits number.
    void setText(const QString& text);
    // Shows the text with its top-left corner at the screen point, kept on the screen. Nothing
    // is done when the text and the point are those of the last call.
    void ShowAt(int x, int y, const QString& text);
    void Hide();

    // The text last shown by ShowAt, empty while hidden.
    QString shownText() const { return m_text; }
    QStringList lines() const { return m_lines; }
    // A one-line text is centred; several lines are left-aligned.
    bool isCentred() const { return m_centred; }
    int lineHeight() const { return m_lineHeight; }

    void setImageList(const QList<QPixmap>& images) { m_images = images; }
    void setPictureMargin(int margin) { m_pictureMargin = margin; }
    void setMinimumLineHeight(int height) { m_minimumLineHeight = height; }

    // What the bar shows for an interval: with times "start - end" on a line of its own, then
    // its length in hours and minutes.
    static QString BuildTipText(const CSpanbarInterval& interval, bool withTimes,
                                const SpanbarTimeFormat& tipFormat, const SpanbarScale& scale);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_lines;
    QString m_text;
    QList<QPixmap> m_images;
    int m_lineHeight = 0;
    int m_pictureMargin = 0;
    int m_minimumLineHeight = 0;
    bool m_shadow = true;
    bool m_centred = true;
    int m_lastX = 0;
    int m_lastY = 0;
};
