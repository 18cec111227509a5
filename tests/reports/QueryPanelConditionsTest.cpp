// Conditions built step by step on the report definition window's panel, as staff build them:
// a row stands incomplete without a word while it is built, carries a mark whose tip says what
// it lacks, and the window names it only when the query is to be used (OK, the Results page).
// One field of each kind the delivered model offers (its type, how its values are entered) with
// each of its operators; completed, every row's SQL runs on the school.
#include "core/RecordingDialogs.h"
#include "platform/querypanel/QuerySqlWriter.h"
#include "platform/querypanel/QueryValues.h"
#include "platform/querypanel/ui/SubQueryDialog.h"
#include "tests/reports/DateTimeDialogAnswer.h"
#include "tests/reports/ReportWindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSet>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <optional>

using QueryPanel::QueryPanelWidget;

namespace {

struct ConditionCase
{
    int fieldId;
    QString op;
};

// The first field of each kind offered for conditions, with each of its operators.
std::vector<ConditionCase> conditionCases(const QueryPanel::QueryModel& model)
{
    std::vector<ConditionCase> cases;
    QSet<QString> seen;
    for (const QueryPanel::QueryField& field : model.fields) {
        if (!field.uic)
            continue;
        for (const QString& op : field.operators) {
            const QString kind = QStringLiteral("%1/%2/%3/%4/%5")
                                     .arg(field.fieldType)
                                     .arg(field.editType)
                                     .arg(field.customData, field.kind, op);
            if (!seen.contains(kind)) {
                seen.insert(kind);
                cases.push_back({field.id, op});
            }
        }
    }
    return cases;
}

} // namespace

class QueryPanelConditionsTest : public ReportWindowFixture
{
protected:
    void SetUp() override
    {
        ReportWindowFixture::SetUp();
        // Every value list offers a row: a style and a family besides the school's own rows.
        db().execNative("INSERT INTO art (db, k, name) VALUES ('HQ', 'HQ.karate', 'Karate')");
        db().execNative("INSERT INTO family (db, k, fname) VALUES ('HQ', 'HQ.fam', 'Okafor')");
        db().execNative("UPDATE Members SET Family = 'HQ.fam' WHERE k = ?", {school().ben});
        recorded.emplace();
        window = openedReport({});
        ASSERT_TRUE(window);
        window->txtname->setText("Conditions");
        emit window->txtname->textEdited("Conditions");
    }

    void TearDown() override
    {
        recorded.reset();
        ReportWindowFixture::TearDown();
    }

    QueryPanelWidget& qp() { return *window->qpanel; }
    Dialogs::RecordingDialogs& dialogs() { return *recorded; }

    QWidget* rowWidget(int rowId) { return qp().tree()->itemWidget(qp().itemOf(rowId), 0); }

    template <typename W> W* part(int rowId, const char* name)
    {
        QWidget* row = rowWidget(rowId);
        return row ? row->findChild<W*>(QLatin1String(name)) : nullptr;
    }

    static void chooseData(QComboBox* combo, const QVariant& data)
    {
        ASSERT_NE(combo, nullptr);
        const int index = combo->findData(data);
        ASSERT_GE(index, 0) << data.toString().toStdString();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    // A new row from the panel's button, its field and operator chosen in its pickers.
    int addRow(int fieldId, const QString& op)
    {
        qp().findChild<QPushButton*>("addRow")->click();
        const int row = qp().query().definition().root.items.back().rowId;
        chooseData(part<QComboBox>(row, "field"), fieldId);
        chooseData(part<QComboBox>(row, "operator"), op);
        return row;
    }

    bool marked(int rowId)
    {
        auto* mark = part<QLabel>(rowId, "gap");
        return mark && mark->isVisibleTo(window) && !mark->toolTip().isEmpty();
    }

    // Answers the next subquery dialog with the field it offers first (or the one it chose).
    static void answerSubQuery()
    {
        QTimer::singleShot(0, [] {
            auto* dialog =
                qobject_cast<QueryPanel::SubQueryDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (dialog->selects()->currentData().toInt() == 0)
                dialog->selects()->setCurrentIndex(1);
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
    }

    // Fills every value the row's operator takes through the row's own editors.
    void complete(int rowId)
    {
        const QueryPanel::QueryNode* node = qp().ConditionByID(rowId);
        const QueryPanel::QueryField& field = *qp().model().findField(node->fieldId);
        const QueryPanel::QueryOperator& op = *qp().model().findOperator(node->op);
        const bool list = op.valueKind == QLatin1String("vkList");
        if (auto* sub = part<QPushButton>(rowId, "subquery")) {
            answerSubQuery();
            sub->click();
        }
        for (const char* name : {"value1", "value2"}) {
            QWidget* editor = part<QWidget>(rowId, name);
            if (auto* line = qobject_cast<QLineEdit*>(editor)) {
                const auto kind = QueryPanel::valueClassOf(field.fieldType);
                line->setText(kind == QueryPanel::ValueClass::Number ? (list ? "1, 2" : "1")
                              : kind == QueryPanel::ValueClass::Date ? "2024-09-02"
                              : list                                 ? "HQ.a, HQ.b"
                                                                     : "a");
                emit line->editingFinished();
            } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
                ASSERT_GT(combo->count(), 1) << "the list of " << field.displayName.toStdString()
                                             << " offers nothing on the school";
                combo->setCurrentIndex(1);
                emit combo->activated(1);
            } else if (auto* button = qobject_cast<QPushButton*>(editor)) {
                answerDateTimeDialog(QDateTime(QDate(2024, 9, 2), QTime(18, 0)));
                button->click();
            }
        }
    }

    // The Results page as the user sees it when turning to it.
    void showResults() { window->tabs->setCurrentIndex(1); }
    bool previewed() const
    {
        return window->tlstresults->isVisibleTo(window) && !window->lblresults->isVisibleTo(window);
    }

    std::optional<Dialogs::RecordingDialogs> recorded;
    QPointer<frmReport> window;
};

TEST_F(QueryPanelConditionsTest, EachKindOfFieldWithEachOperatorIsBuiltWithoutAWordUntilOk)
{
    const QueryPanel::QueryModel& model = qp().model();
    const std::vector<ConditionCase> cases = conditionCases(model);
    ASSERT_GT(cases.size(), 50u);
    int incomplete = 0;
    for (const ConditionCase& c : cases) {
        const QueryPanel::QueryField& field = *model.findField(c.fieldId);
        SCOPED_TRACE(field.displayName.toStdString() + " " + c.op.toStdString());
        dialogs().clear();
        window->tabs->setCurrentIndex(0);
        QueryPanel::QueryDefinition fresh;
        const int member = fieldId(model, "Member");
        fresh.results.push_back({field.uir ? field.id : member, {}});
        qp().setDefinition(fresh);

        const int row = addRow(c.fieldId, c.op);
        EXPECT_TRUE(dialogs().messages().isEmpty())
            << dialogs().messages().first().text.toStdString();
        const QString condition = QueryPanel::conditionText(model, *qp().ConditionByID(row));
        if (!qp().conditionGaps().empty()) {
            ++incomplete;
            EXPECT_TRUE(marked(row));
            showResults();
            EXPECT_TRUE(window->lblresults->text().contains("Row 1, " + condition + ": "))
                << window->lblresults->text().toStdString();
            EXPECT_TRUE(dialogs().messages().isEmpty());
            ASSERT_TRUE(window->btnOK->isEnabled()) << window->btnOK->toolTip().toStdString();
            window->btnOK->click();
            ASSERT_EQ(dialogs().messages().size(), 1);
            EXPECT_TRUE(dialogs().messages().first().text.contains("Row 1, " + condition + ": "))
                << dialogs().messages().first().text.toStdString();
            ASSERT_FALSE(gone(window)) << "an incomplete row keeps the window open";
            EXPECT_EQ(window->tabs->currentIndex(), 0) << "the rows are shown";
            dialogs().clear();
            complete(row);
            EXPECT_TRUE(dialogs().messages().isEmpty())
                << dialogs().messages().first().text.toStdString();
        }
        EXPECT_FALSE(marked(row));
        EXPECT_TRUE(qp().conditionGaps().empty())
            << qp().conditionGaps().front().reason.toStdString();
        showResults();
        EXPECT_TRUE(previewed()) << window->lblresults->text().toStdString() << "\n"
                                 << window->txtsql->toPlainText().toStdString();
        EXPECT_TRUE(dialogs().messages().isEmpty());
    }
    EXPECT_GT(incomplete, 20);
}
