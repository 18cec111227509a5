// The coverage editor open on a contract of the contract school, in the US locale, with
// payment options for its contract type and a way to answer the change dialog that a period
// command shows modally.
#pragma once

#include "billing/ui/dlgdelayto.h"
#include "billing/ui/dlgfeemodify.h"
#include "lists/mLocale.h"
#include "platform/calendar/ui/CoverageCalendar.h"
#include "platform/db/Connection.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "tests/billing/CoverageFixture.h"
#include "tests/billing/EditorDialogs.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QTimer>
#include <functional>
#include <memory>

class CoverageEditorFixture : public CoverageFixture
{
protected:
    void SetUp() override
    {
        CoverageFixture::SetUp();
        m_locale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        mLocale::initLocale(QLocale());
        s = &school();
    }
    void TearDown() override
    {
        editor.reset();
        mLocale::reset();
        QLocale::setDefault(m_locale);
        CoverageFixture::TearDown();
    }

    // A payment option of the contract type, recorded as `itemk`, paid on the 1st of every
    // month; `startsOn` is "fromcontractstart.years.months.days".
    QString option(const char* price, const char* itemk = "HQ.fee1",
                   const char* startsOn = "0.0.0.0")
    {
        db().execNative(
            "INSERT INTO [contract type bill options] (db, contracttypek, itemk, price, "
            "downpayment, bynuminstallments, installments, perinstallment, paymentstartfrom, "
            "paymentday) VALUES ('HQ', 'HQ.type1', ?, ?, 0, 1, 3, 0, ?, '1|2|-1|2|1|1')",
            {QString::fromLatin1(itemk), QVariant::fromValue(money(price)),
             QString::fromLatin1(startsOn)});
        return db()
            .scalarNative("SELECT billoptionk FROM [contract type bill options] WHERE id = ?",
                          {db().lastIdentity()})
            .toString();
    }

    // Anna's contract covering May 2005, with instalments pending on 1 April, 1 May and 1 June.
    QString may2005()
    {
        const QString k = contract(s->adults, {s->anna}, QStringLiteral("Old"), QDate(2005, 5, 1),
                                   QDate(2005, 5, 31));
        charge(k, QDate(2005, 4, 1), QStringLiteral("2nd Instalment"), money("100"), false);
        charge(k, QDate(2005, 5, 1), QStringLiteral("3rd Instalment"), money("100"), false);
        charge(k, QDate(2005, 6, 1), QStringLiteral("4th Instalment"), money("100.50"), false);
        return k;
    }

    dlgfeemodify& open(const QString& contract)
    {
        editor = std::make_unique<dlgfeemodify>();
        EXPECT_TRUE(editor->setcontract(contract));
        editor->show();
        return *editor;
    }

    // Answers the change dialog once a command shows it; a dialog the answer leaves open is
    // cancelled, so that no test waits.
    void whenAsked(std::function<void(dlgdelayto&)> answer)
    {
        m_answer = std::move(answer);
        m_asked = false;
        QTimer::singleShot(0, [this] { answerWhenShown(100); });
    }
    bool wasAsked() const { return m_asked; }

    static void pickDay(dlgdelayto& dialog, const QDate& day)
    {
        control<QCalendarWidget>(dialog, "vstart")->setSelectedDate(day);
    }

    QStringList periodTexts() const
    {
        QStringList out;
        const Grid& grid = control<GridView>(*editor, "tlstPeriods")->grid();
        for (int row = 0; row < grid.rowCount(); ++row)
            out << grid.rowText(row);
        return out;
    }

    std::unique_ptr<dlgfeemodify> editor;
    const School* s = nullptr;

private:
    void answerWhenShown(int triesLeft)
    {
        auto* dialog = qobject_cast<dlgdelayto*>(QApplication::activeModalWidget());
        if (!dialog) {
            // The command may still be closing its menu: the dialog comes on a later turn.
            if (triesLeft > 0)
                QTimer::singleShot(0, [this, triesLeft] { answerWhenShown(triesLeft - 1); });
            else
                ADD_FAILURE() << "the change dialog was not shown";
            return;
        }
        m_asked = true;
        m_answer(*dialog);
        if (dialog->isVisible())
            dialog->CancelButton_Click();
    }

    std::function<void(dlgdelayto&)> m_answer;
    bool m_asked = false;
    QLocale m_locale;
};
