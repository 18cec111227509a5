// What a payment option's recalculation shows in the editor that changes it: the editor
// implements this, so the option needs no window to recompute itself.
#pragma once

#include <QString>

class BillOptionEditor
{
public:
    enum class Text
    {
        NumInstallmentsBox,     // the count the user types
        InstallmentValueBox,    // the amount the user types
        NumInstallmentsLabel,   // the computed count
        InstallmentAmountLabel, // the computed amount
        LastPaymentLabel,       // the amount of the last instalment
    };

    virtual ~BillOptionEditor() = default;

    virtual QString text(Text which) const = 0;
    virtual void setText(Text which, const QString& text) = 0;
    virtual void setOkAllowed(bool allowed) = 0;
    // The option has changed: the editor re-checks what it allows by its own rules.
    virtual void change() = 0;
};
