// Answers the next "Date/Time" dialog: `moment` set and OK pressed, or Cancel when `moment` is
// not valid; `startedAt`, when given, receives the moment the dialog showed when it opened.
#pragma once

#include "platform/datepicker/ui/DateBox.h"
#include "platform/datepicker/ui/TimeBox.h"
#include "reports/ui/dlgDateTimeEditor.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

inline void answerDateTimeDialog(const QDateTime& moment, QDateTime* startedAt = nullptr)
{
    QTimer::singleShot(0, [moment, startedAt] {
        auto* dialog = qobject_cast<dlgDateTimeEditor*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Date/Time");
        if (startedAt)
            *startedAt = QDateTime(dialog->dt()->date(), dialog->tm()->time());
        if (!moment.isValid()) {
            dialog->CancelButton()->click();
            return;
        }
        dialog->dt()->setDate(moment.date());
        dialog->tm()->setTime(moment.time());
        dialog->OKButton()->click();
    });
}
