// The ways a user closes a record window that asks to save first, each with each answer to the
// question: Yes saves and closes, No closes storing nothing, Cancel keeps the window.
#pragma once

#include "core/Dialogs.h"

#include <QAbstractButton>
#include <QTest>
#include <QWidget>
#include <array>
#include <ostream>

namespace CloseQuestionCases {

enum class How
{
    CancelButton,
    EscapeKey,
    CloseBox
};
inline constexpr std::array<How, 3> kHows{How::CancelButton, How::EscapeKey, How::CloseBox};

inline std::ostream& operator<<(std::ostream& out, How how)
{
    return out << (how == How::CancelButton ? "Cancel"
                   : how == How::EscapeKey  ? "Escape"
                                            : "close box");
}

struct Case
{
    How how;
    Dialogs::Button answer;
    bool closes;
    bool saves;
};

inline std::array<Case, 9> everyWayAndAnswer()
{
    std::array<Case, 9> cases{};
    std::size_t i = 0;
    for (How how : kHows) {
        cases[i++] = {how, Dialogs::Yes, true, true};
        cases[i++] = {how, Dialogs::No, true, false};
        cases[i++] = {how, Dialogs::Cancel, false, false};
    }
    return cases;
}

// Closes the window that way; `cancel` is its Cancel button.
inline void closeBy(QWidget& window, QAbstractButton& cancel, How how)
{
    if (how == How::CancelButton)
        cancel.click();
    else if (how == How::EscapeKey)
        QTest::keyClick(&window, Qt::Key_Escape);
    else
        window.close();
}

} // namespace CloseQuestionCases
