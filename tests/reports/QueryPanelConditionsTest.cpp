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
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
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
            // The operator is part of the key, so a later field of the same kind still adds those
            // operators that earlier ones lacked. The last three texts go in with one arg call, so
            // a percent sign inside customData is not taken for a placeholder.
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
        // In place before the window opens, so that a message shown while opening is recorded too.
        recorded.emplace();
        window = openedReport({});
        ASSERT_TRUE(window);
        window->txtname->setText("Conditions");
        // QLineEdit sends textEdited for typing but not for setText, so the signal is sent by
        // hand.
        emit window->txtname->textEdited("Conditions");
    }

    void TearDown() override
    {
        // Taken down in the reverse order of SetUp, before the fixture's own teardown.
        recorded.reset();
        ReportWindowFixture::TearDown();
    }

    QueryPanelWidget& qp() { return *window->qpanel; }
    Dialogs::RecordingDialogs& dialogs() { return *recorded; }

    QWidget* rowWidget(int rowId) { return qp().tree()->itemWidget(qp().itemOf(rowId), 0); }

    // Gives null when the row has no widget or no child of that name and type; complete() uses
    // this to find out which editors a row has. The widget is looked up on each call, so no
    // pointer is kept across a change of field or operator.
    template <typename W> W* part(int rowId, const char* name)
    {
        QWidget* row = rowWidget(rowId);
        return row ? row->findChild<W*>(QLatin1String(name)) : nullptr;
    }

    // Void because gtest's ASSERT macros return from the function they stand in: a failure ends
    // this helper, not the test that called it.
    static void chooseData(QComboBox* combo, const QVariant& data)
    {
        ASSERT_NE(combo, nullptr);
        const int index = combo->findData(data);
        ASSERT_GE(index, 0) << data.toString().toStdString();
        combo->setCurrentIndex(index);
        // setCurrentIndex does not send activated, the signal of a choice made by the user.
        emit combo->activated(index);
    }

    // A new row from the panel's button, its field and operator chosen in its pickers.
    int addRow(int fieldId, const QString& op)
    {
        qp().findChild<QPushButton*>("addRow")->click();
        // The button appends to the top level, so the new row is the last item there. Rows inside
        // a group have to be fetched through the group.
        const int row = qp().query().definition().root.items.back().rowId;
        // The field comes first, since each field has its own list of operators.
        chooseData(part<QComboBox>(row, "field"), fieldId);
        chooseData(part<QComboBox>(row, "operator"), op);
        return row;
    }

    bool marked(int rowId)
    {
        auto* mark = part<QLabel>(rowId, "gap");
        // isVisibleTo asks whether the mark would show if the window did, so the answer does not
        // depend on the window being on screen.
        return mark && mark->isVisibleTo(window) && !mark->toolTip().isEmpty();
    }

    // Answers the next subquery dialog with the field it offers first (or the one it chose).
    static void answerSubQuery()
    {
        // Must be called before the click that opens the dialog: the click does not return until
        // the modal dialog closes, and the zero timer fires inside the dialog's own event loop.
        QTimer::singleShot(0, [] {
            auto* dialog =
                qobject_cast<QueryPanel::SubQueryDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // Data of 0 means that no field is chosen yet; the first field then stands at index 1.
            if (dialog->selects()->currentData().toInt() == 0)
                dialog->selects()->setCurrentIndex(1);
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
    }

    // Answers the next list dialog with its first item ticked.
    static void answerListDialog()
    {
        // Queued ahead of the click for the same reason as in answerSubQuery.
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* choices = dialog->findChild<QListWidget*>("choices");
            ASSERT_NE(choices, nullptr);
            ASSERT_GT(choices->count(), 0) << "the list offers nothing on the school";
            choices->item(0)->setCheckState(Qt::Checked);
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
    }

    // Fills every value the row's operator takes through the row's own editors.
    void complete(int rowId)
    {
        const QueryPanel::QueryNode* node = qp().ConditionByID(rowId);
        const QueryPanel::QueryField& field = *qp().model().findField(node->fieldId);
        const QueryPanel::QueryOperator& op = *qp().model().findOperator(node->op);
        // Decides between "1, 2" and "1" in a line editor, and between the list dialog and the
        // date-time dialog behind a button.
        const bool list = op.valueKind == QLatin1String("vkList");
        if (auto* sub = part<QPushButton>(rowId, "subquery")) {
            answerSubQuery();
            sub->click();
        }
        for (const char* name : {"value1", "value2"}) {
            // An operator with fewer values has no editor of this name; the pointer is then null,
            // each cast below gives null, and the loop goes on.
            QWidget* editor = part<QWidget>(rowId, name);
            if (auto* line = qobject_cast<QLineEdit*>(editor)) {
                const auto kind = QueryPanel::valueClassOf(field.fieldType);
                // The text must suit the field's value class, or the row would stay incomplete: a
                // number, an ISO date, or plain text, with the list forms separated by commas.
                line->setText(kind == QueryPanel::ValueClass::Number ? (list ? "1, 2" : "1")
                              : kind == QueryPanel::ValueClass::Date ? "2024-09-02"
                              : list                                 ? "HQ.a, HQ.b"
                                                                     : "a");
                emit line->editingFinished();
            } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
                // Index 0 is not used as a value, so a list with a single entry has nothing to
                // choose.
                ASSERT_GT(combo->count(), 1) << "the list of " << field.displayName.toStdString()
                                             << " offers nothing on the school";
                combo->setCurrentIndex(1);
                emit combo->activated(1);
            } else if (auto* button = qobject_cast<QPushButton*>(editor); button && list) {
                answerListDialog();
                button->click();
            } else if (button) {
                answerDateTimeDialog(QDateTime(QDate(2024, 9, 2), QTime(18, 0)));
                button->click();
            }
        }
    }

    // The Results page as the user sees it when turning to it.
    void showResults() { window->tabs->setCurrentIndex(1); }
    bool previewed() const
    {
        // The table and the label that explains why there is no preview take turns, so both are
        // checked.
        return window->tlstresults->isVisibleTo(window) && !window->lblresults->isVisibleTo(window);
    }

    std::optional<Dialogs::RecordingDialogs> recorded;
    // A QPointer turns null when the window is destroyed, so a test can still ask about it after
    // OK has closed it.
    QPointer<frmReport> window;
};

TEST_F(QueryPanelConditionsTest, EachKindOfFieldWithEachOperatorIsBuiltWithoutAWordUntilOk)
{
    const QueryPanel::QueryModel& model = qp().model();
    const std::vector<ConditionCase> cases = conditionCases(model);
    // Guards against a model that yields hardly any cases, with which the loop would pass without
    // testing much.
    ASSERT_GT(cases.size(), 50u);
    int incomplete = 0;
    for (const ConditionCase& c : cases) {
        const QueryPanel::QueryField& field = *model.findField(c.fieldId);
        SCOPED_TRACE(field.displayName.toStdString() + " " + c.op.toStdString());
        dialogs().clear();
        window->tabs->setCurrentIndex(0);
        QueryPanel::QueryDefinition fresh;
        const int member = fieldId(model, "Member");
        // A statement needs a result field. The field under test serves where uir is set, and
        // Member stands in for the others.
        fresh.results.push_back({field.uir ? field.id : member, {}});
        // Replaces the row of the case before, so the new one is row 1 in the messages below.
        qp().setDefinition(fresh);

        const int row = addRow(c.fieldId, c.op);
        EXPECT_TRUE(dialogs().messages().isEmpty())
            << dialogs().messages().first().text.toStdString();
        // Taken before the row is completed, because the messages name it as it stands now.
        const QString condition = QueryPanel::conditionText(model, *qp().ConditionByID(row));
        // An operator that takes no value, such as isTrue, is complete at once and skips this
        // part.
        if (!qp().conditionGaps().empty()) {
            ++incomplete;
            EXPECT_TRUE(marked(row));
            showResults();
            EXPECT_TRUE(window->lblresults->text().contains("Row 1, " + condition + ": "))
                << window->lblresults->text().toStdString();
            // The Results page explains the gap in its own label; a message box is due on OK
            // alone.
            EXPECT_TRUE(dialogs().messages().isEmpty());
            ASSERT_TRUE(window->btnOK->isEnabled()) << window->btnOK->toolTip().toStdString();
            window->btnOK->click();
            ASSERT_EQ(dialogs().messages().size(), 1);
            EXPECT_TRUE(dialogs().messages().first().text.contains("Row 1, " + condition + ": "))
                << dialogs().messages().first().text.toStdString();
            // Ends the test if the window has closed, since the lines below go on using it.
            ASSERT_FALSE(gone(window)) << "an incomplete row keeps the window open";
            EXPECT_EQ(window->tabs->currentIndex(), 0) << "the rows are shown";
            // Cleared so that the next check sees just the messages that completing the row brings
            // up.
            dialogs().clear();
            complete(row);
            EXPECT_TRUE(dialogs().messages().isEmpty())
                << dialogs().messages().first().text.toStdString();
        }
        EXPECT_FALSE(marked(row));
        EXPECT_TRUE(qp().conditionGaps().empty())
            << qp().conditionGaps().front().reason.toStdString();
        // The finished row is tried on the Results page and not with OK, which would save the
        // extract and close the window that the next case needs.
        showResults();
        EXPECT_TRUE(previewed()) << window->lblresults->text().toStdString() << "\n"
                                 << window->txtsql->toPlainText().toStdString();
        EXPECT_TRUE(dialogs().messages().isEmpty());
    }
    // Makes sure that the branch for incomplete rows was really taken, and often.
    EXPECT_GT(incomplete, 20);
}

TEST_F(QueryPanelConditionsTest, OkNamesEachRowStillIncompleteAndSavesOnceItIsSetAside)
{
    const QueryPanel::QueryModel& model = qp().model();
    qp().query().addResultField(fieldId(model, "Member Given Name"));
    // Members graded who are called Lee, attending karate, and events cancelled between ...
    const int attendee = addRow(fieldId(model, "Event Attendee"), "SubQuery");
    // The lambda may capture by reference because the click below returns only after the dialog
    // has closed, while this scope is still alive.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QueryPanel::SubQueryDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->selects()->currentText(), "Member") << "the key the field refers to";
        QueryPanelWidget& nested = *dialog->panel();
        nested.findChild<QPushButton*>("addRow")->click();
        const int row = nested.query().definition().root.items.back().rowId;
        QWidget* editors = nested.tree()->itemWidget(nested.itemOf(row), 0);
        chooseData(editors->findChild<QComboBox*>("field"), fieldId(model, "Member Surname"));
        // Fetched again after each choice, since the row's editors depend on the field and the
        // operator.
        editors = nested.tree()->itemWidget(nested.itemOf(row), 0);
        chooseData(editors->findChild<QComboBox*>("operator"), "StartsWith");
        editors = nested.tree()->itemWidget(nested.itemOf(row), 0);
        auto* value = editors->findChild<QLineEdit*>("value1");
        value->setText("Le");
        emit value->editingFinished();
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    part<QPushButton>(attendee, "subquery")->click();
    EXPECT_EQ(part<QPushButton>(attendee, "subquery")->text(), "Member where 1 condition holds...");
    const int style = addRow(fieldId(model, "Matrix Style"), "InList");
    EXPECT_TRUE(marked(style));
    EXPECT_EQ(part<QPushButton>(style, "value1")->text(), "Choose...");
    answerListDialog();
    part<QPushButton>(style, "value1")->click();
    EXPECT_EQ(part<QPushButton>(style, "value1")->text(), "Karate");
    const int cancelled = addRow(fieldId(model, "Event Cancelled"), "Between");
    auto* first = part<QLineEdit>(cancelled, "value1");
    ASSERT_NE(first, nullptr);
    // Between takes two values. With just the first one given, this is the one row left
    // incomplete.
    first->setText("2024-09-01");
    emit first->editingFinished();
    EXPECT_TRUE(dialogs().messages().isEmpty()) << dialogs().messages().first().text.toStdString();
    EXPECT_FALSE(marked(attendee));
    EXPECT_FALSE(marked(style));
    ASSERT_TRUE(marked(cancelled));
    EXPECT_EQ(part<QLabel>(cancelled, "gap")->toolTip(),
              "This condition is not complete: the second value is missing.");

    window->btnOK->click();
    ASSERT_EQ(dialogs().messages().size(), 1);
    // Row 3 is its place in the list, after the attendee and style rows, which are complete and so
    // are not named.
    EXPECT_EQ(dialogs().messages().first().text,
              "These conditions of the extract \"New Extract\" are not complete:\n\n"
              "Row 3, Event Cancelled is between: the second value is missing.\n\n"
              "Complete each of them, or untick or remove it. Each is marked with a "
              "warning sign in the selection filter.");
    ASSERT_FALSE(gone(window));
    EXPECT_EQ(qp().tree()->currentItem(), qp().itemOf(cancelled)) << "the row is shown";

    // Set aside, the row no longer holds up the save.
    part<QCheckBox>(cancelled, "checked")->setChecked(false);
    EXPECT_FALSE(marked(cancelled));
    // Read after the row was unticked: the statement ends with the style condition and holds
    // nothing of the cancelled one. It is also the key by which the saved extract is found below.
    const QString sql = window->txtsql->toPlainText();
    EXPECT_TRUE(sql.endsWith(" WHERE MemberGradings.[Membership Number] in (SELECT Members.[k] "
                             "FROM [Members] AS Members WHERE Members.[Surname] like 'Le%') AND "
                             "attendmatrix.[artk] in ('HQ.karate')"))
        << sql.toStdString();
    window->btnOK->click();
    // Still the one message from the first click, so this save went through without another.
    EXPECT_EQ(dialogs().messages().size(), 1) << dialogs().messages().last().text.toStdString();
    EXPECT_TRUE(gone(window));
    EXPECT_EQ(countOf("select count(*) from reporttables where sql = ?", {sql}), 1);
    // A set, because the joins can give the same name on several rows.
    QSet<QString> names;
    for (auto rows = DBCalls::gConn().openRecordset(sql); !rows->eof(); rows->moveNext())
        names.insert(rows->text(QStringLiteral("Member Given Name")));
    EXPECT_EQ(names, QSet<QString>({"Anna"}));
}

TEST_F(QueryPanelConditionsTest, RowsAreNumberedAsShownAndOnlyTickedOnesHoldUpOk)
{
    const QueryPanel::QueryModel& model = qp().model();
    qp().query().addResultField(fieldId(model, "Member"));
    const int active = addRow(fieldId(model, "Member Active"), "isTrue");
    qp().findChild<QPushButton*>("addGroup")->click();
    const int group = qp().query().definition().root.items.back().rowId;
    QWidget* groupRow = rowWidget(group);
    groupRow->findChildren<QPushButton*>().first()->click(); // its "+"
    // The group is still the last top-level item, and the new row is the last item inside it.
    const int inGroup = qp().query().definition().root.items.back().items.back().rowId;
    chooseData(part<QComboBox>(inGroup, "field"), fieldId(model, "Member Surname"));
    chooseData(part<QComboBox>(inGroup, "operator"), "Equal");
    const int unticked = addRow(fieldId(model, "Member Given Name"), "Contains");
    // This row lacks its value too, but an unticked row is not part of the statement and so gets
    // no mark.
    part<QCheckBox>(unticked, "checked")->setChecked(false);
    EXPECT_FALSE(marked(active));
    EXPECT_TRUE(marked(inGroup));
    EXPECT_FALSE(marked(unticked)) << "it leaves the SQL";
    EXPECT_TRUE(dialogs().messages().isEmpty());

    showResults();
    EXPECT_FALSE(previewed());
    // Member Active is row 1. The group's own line takes no number, so the condition inside it is
    // row 2.
    EXPECT_TRUE(window->lblresults->text().contains(
        "\n\nRow 2, Member Surname is equal to: the value is missing.\n\n"))
        << window->lblresults->text().toStdString();
    window->btnOK->click();
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_TRUE(dialogs().messages().first().text.contains(
        "\n\nRow 2, Member Surname is equal to: the value is missing.\n\n"));

    auto* value = part<QLineEdit>(inGroup, "value1");
    value->setText("Lee");
    emit value->editingFinished();
    EXPECT_FALSE(marked(inGroup));
    showResults();
    ASSERT_TRUE(previewed()) << window->lblresults->text().toStdString();
    // The condition in the group now takes part, and one active member is called Lee.
    EXPECT_EQ(window->tlstresults->rowCount(), 1);
}

TEST_F(QueryPanelConditionsTest, ASubqueryRowTakesItsMomentFromTheDateTimeDialog)
{
    const QueryPanel::QueryModel& model = qp().model();
    const int member = addRow(fieldId(model, "Member"), "SubQuery");
    QString nestedValue;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QueryPanel::SubQueryDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->selects()->currentText(), "Member") << "a key selects itself";
        QueryPanelWidget& nested = *dialog->panel();
        const int row = nested.addConditionRow();
        nested.setRowField(row, fieldId(model, "Event Date and Time"));
        nested.setRowOperator(row, "GreaterThan");
        QWidget* editors = nested.tree()->itemWidget(nested.itemOf(row), 0);
        // Queued from inside the subquery dialog's answer: the click on the next line opens a
        // second modal dialog on top of the first and returns when that one is closed.
        answerDateTimeDialog(QDateTime(QDate(2005, 3, 7), QTime(14, 0)));
        editors->findChild<QPushButton*>("value1")->click();
        // Read before OK is clicked, while the nested panel is still there to ask.
        nestedValue = nested.ConditionByID(row)->values.value(0);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    part<QPushButton>(member, "subquery")->click();
    // The moment is kept as a day number counted from 30 December 1899: 7 March 2005 is day 38418,
    // and 14:00 is 14/24 = 0.58333 of a day. The fraction does not end, so just its beginning is
    // compared.
    EXPECT_TRUE(nestedValue.startsWith("38418.5833")) << nestedValue.toStdString();
    EXPECT_FALSE(marked(member));
    EXPECT_TRUE(dialogs().messages().isEmpty());
}
