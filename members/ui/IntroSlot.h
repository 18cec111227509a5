// One introductory-class slot of the member window: a read-only box that takes a class on a day
// dropped from the schedule window and empties on Delete or Backspace. The key of the class time
// is the slot's tag; an empty key is an empty slot.
#pragma once

#include <QDate>
#include <QLineEdit>

class IntroSlot : public QLineEdit
{
    Q_OBJECT

public:
    static inline const QString kEmptyText = QStringLiteral("NOT SCHEDULED");

    explicit IntroSlot(QWidget* parent = nullptr);

    const QString& classTimeKey() const { return m_key; }
    const QDate& day() const { return m_day; }
    // A booked class: its key, day and the line that describes it (also the tooltip).
    void book(const QString& classTimeKey, const QDate& day, const QString& line);
    void empty();

    // Whether the drag in progress comes from the schedule window.
    static bool fromSchedule();

signals:
    // A class was dropped: the key and day the schedule window had chosen.
    void dropped(const QString& classTimeKey, const QDate& day);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_key;
    QDate m_day;
};
