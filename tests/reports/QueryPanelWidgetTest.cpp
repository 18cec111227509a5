/*
 * Drives a real query panel the way a user would, through its buttons, combo boxes and dialogs,
 * and checks the signals, stored conditions and SQL that result. A test adds a condition row,
 * finds that row's editors by object name and picks entries in them. The field is chosen before
 * the operator and the operator before the value, and each editor is fetched only after the choice
 * before it. Modal dialogs are answered by something set up before the click that opens them.
 */
#include "core/RecordingDialogs.h"
#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "platform/querypanel/ui/QueryPanel.h"
#include "reports/QueryModelInstall.h"
#include "reports/ui/QueryPanelSetup.h"
#include "reports/ui/dlgDateTimeEditor.h"
#include "tests/reports/DateTimeDialogAnswer.h"
#include "tests/support/ContractSchoolTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>

using QueryPanel::QueryPanelWidget;

class QueryPanelWidgetTest : public ContractSchoolTest
{
protected:
    void SetUp() override
    {
        ContractSchoolTest::SetUp();
        QueryModelInstall::installIfMissing();
    }
    void TearDown() override
    {
        // The fixed time is shared by the whole program, so it is dropped here or a later test
        // could still run at it.
        Clock::clearFixed();
        ContractSchoolTest::TearDown();
    }

    // A panel set up as the report definition window sets it up.
    std::unique_ptr<QueryPanelWidget> panel()
    {
        auto qp = std::make_unique<QueryPanelWidget>();
        QueryPanelSetup::setupQueryPanel(*qp);
        qp->Activate();
        qp->show();
        return qp;
    }

    // A widget of a row, by its name.
    template <typename W> static W* part(QueryPanelWidget& qp, int rowId, const char* name)
    {
        // The row's editors sit in one widget in the tree's first column. Name and type must both
        // match: value1 is a line edit, a combo box or a push button depending on the field and
        // operator, and a wrong W gives null.
        QWidget* row = qp.tree()->itemWidget(qp.itemOf(rowId), 0);
        return row ? row->findChild<W*>(QLatin1String(name)) : nullptr;
    }

    // Picks an entry as a user would. The ASSERT needs a void function and leaves only this
    // helper, so the calling test goes on after a missing entry.
    static void choose(QComboBox* combo, const QString& text)
    {
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for user action, so it is sent
        // by hand, even when the entry was already current.
        emit combo->activated(index);
    }

    static QStringList texts(const QComboBox* combo)
    {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }
};

TEST_F(QueryPanelWidgetTest, AMissingModelRaisesOnErrorAndLeavesThePanelEmpty)
{
    QueryPanelWidget qp;
    QSignalSpy errors(&qp, &QueryPanelWidget::OnError);
    const QString missing = homeFile("reports/none.dbs");
    EXPECT_FALSE(qp.LoadStructureFromFile(missing));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_NE(errors.first().at(0).toInt(), 1);
    EXPECT_TRUE(errors.first().at(1).toString().contains(missing));
    EXPECT_TRUE(qp.conditionFields().isEmpty());
    // With no fields to offer no row is made, and 0 comes back in place of a row id.
    EXPECT_EQ(qp.addConditionRow(), 0);
    EXPECT_EQ(qp.tree()->topLevelItemCount(), 1); // the empty root group only

    Dialogs::RecordingDialogs dialogs;
    QueryPanelSetup::connectPanelEvents(qp, nullptr);
    qp.LoadStructureFromFile(missing);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages().first().text.startsWith("2:"));
}

TEST_F(QueryPanelWidgetTest, AConditionBuiltOnThePanelWritesItsSql)
{
    auto qp = panel();
    EXPECT_EQ(qp->operatorColor(), QColor(0, 128, 0));
    EXPECT_EQ(qp->boolOpColor(), QColor(128, 128, 128));
    EXPECT_EQ(qp->valueColor(), QColor(192, 0, 0));
    // Made after the panel is set up so that only the steps below are counted; takeFirst then
    // empties it, so each later size is that of one step.
    QSignalSpy changes(qp.get(), &QueryPanelWidget::OnConditionChange);

    qp->findChild<QPushButton*>("addRow")->click();
    ASSERT_EQ(changes.size(), 1);
    const int row = changes.takeFirst().at(0).toInt();
    auto* field = part<QComboBox>(*qp, row, "field");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->itemText(0), "Account") << "the root fields come first";
    EXPECT_LT(field->findText("Vendor"), field->findText("Member Surname"));

    choose(field, "Member Surname");
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.takeFirst().at(1).toInt(), QueryPanel::ChangedField);
    auto* op = part<QComboBox>(*qp, row, "operator");
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(texts(op).mid(0, 4),
              QStringList({"starts with", "does not start with", "contains", "does not contain"}));
    EXPECT_EQ(op->palette().color(QPalette::Text), QColor(0, 128, 0));

    // choose sends activated although the entry is unchanged, and the panel must not report that
    // as a change.
    choose(op, "starts with");
    EXPECT_EQ(changes.size(), 0) << "the operator it had already";
    auto* value = part<QLineEdit>(*qp, row, "value1");
    ASSERT_NE(value, nullptr);
    value->setText("Sm");
    emit value->editingFinished();
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.takeFirst().at(1).toInt(), QueryPanel::ChangedValue);

    qp->query().addResultField(qp->conditionFields().first().second->id);
    qp->BuildQuery();
    EXPECT_TRUE(qp->SQL().endsWith("WHERE Members.[Surname] like 'Sm%'"))
        << qp->SQL().toStdString();

    // The row stays but no longer counts, and without an active condition the SQL is empty
    // although a result field is still chosen.
    part<QCheckBox>(*qp, row, "checked")->setChecked(false);
    ASSERT_EQ(changes.size(), 1);
    qp->BuildQuery();
    EXPECT_TRUE(qp->SQL().isEmpty());
}

TEST_F(QueryPanelWidgetTest, AValueListEditorOffersItsRowsSorted)
{
    // Inserted as b, A, c so that the expected A, b, c cannot come from the insert order.
    for (const char* suburb : {"b", "A", "c"})
        db().execNative("INSERT INTO dojangs (db, k, Dojang, suburb) VALUES ('HQ', ?, 'D', ?)",
                        {QStringLiteral("HQ.s") + suburb, QString::fromLatin1(suburb)});
    auto qp = panel();
    const int row = qp->addConditionRow();
    choose(part<QComboBox>(*qp, row, "field"), "Venue Suburb");
    choose(part<QComboBox>(*qp, row, "operator"), "is equal to");
    auto* value = part<QComboBox>(*qp, row, "value1");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(texts(value), QStringList({"", "A", "b", "c"}));
    QSignalSpy set(qp.get(), &QueryPanelWidget::OnSetValue);
    choose(value, "b");
    ASSERT_EQ(set.size(), 1);
    EXPECT_EQ(qp->ConditionByID(row)->values, QStringList({"b"}));
}

TEST_F(QueryPanelWidgetTest, ResultFieldsAreChosenInTheirDialog)
{
    auto qp = panel();
    // click() below does not return while the modal dialog is open, so the answer is queued first
    // and runs from the dialog's event loop; its Ok click lets the test go on.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QListWidget*>("fields");
        for (const char* name : {"Member Given Name", "Member Surname"}) {
            const auto found = list->findItems(name, Qt::MatchExactly);
            ASSERT_FALSE(found.isEmpty()) << name;
            found.first()->setCheckState(Qt::Checked);
        }
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    qp->findChild<QPushButton*>("resultFields")->click();
    EXPECT_EQ(qp->ResultFields().Count(), 2);
    EXPECT_EQ(qp->ResultFields().Caption(), QString());
}

TEST_F(QueryPanelWidgetTest, AMomentIsEnteredWithTheDateTimeDialogAndShownAsLongDateAndTime)
{
    auto qp = panel();
    QueryPanelSetup::connectPanelEvents(*qp, qp.get());
    const int row = qp->addConditionRow();
    choose(part<QComboBox>(*qp, row, "field"), "Event Date and Time");
    choose(part<QComboBox>(*qp, row, "operator"), "is greater than");
    auto* button = part<QPushButton>(*qp, row, "value1");
    ASSERT_NE(button, nullptr);
    answerDateTimeDialog(QDateTime(QDate(2005, 3, 7), QTime(14, 0)));
    button->click();
    // The moment is kept as days since 30 December 1899 with the time as a fraction: 7 March 2005
    // is 38418 and 14:00 is 14/24 = 0.58333..., so only the start is compared.
    EXPECT_TRUE(qp->ConditionByID(row)->values.value(0).startsWith("38418.5833"));
    auto* shown = part<QPushButton>(*qp, row, "value1");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), qp->ConditionByID(row)->captions.value(0));
    EXPECT_TRUE(shown->text().contains("2005")) << shown->text().toStdString();
}
