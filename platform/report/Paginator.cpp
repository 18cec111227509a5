// The layout of a bound report.
#include "platform/report/Paginator.h"

#include "platform/db/JetFormat.h"
#include "platform/db/Recordset.h"
#include "platform/report/ReportError.h"

#include <QHash>
#include <algorithm>
#include <unordered_map>

namespace Report {

namespace {

// A report or sub-report during one read: its own cursor over each table's rows.
struct RunPart
{
    const ReportPart* part = nullptr;
    // Null for the main report. The outer run owns this one through subs, so the plain pointer
    // stays good for as long as this run exists.
    RunPart* outer = nullptr;
    // One clone for each entry of part->tables, in the same order, which is what lets rowsTable
    // and tableIndex() - 1 pick a cursor.
    std::vector<std::unique_ptr<Db::Recordset>> cursors;
    std::vector<qint64> allRows;                // bookmarks of the rows table, in its order
    QHash<QString, std::vector<qint64>> linked; // sub-reports: rows by their link key
    std::unordered_map<const ReportPart*, std::unique_ptr<RunPart>> subs;

    RunPart& sub(const ReportPart* part) const { return *subs.at(part); }

    Db::Recordset& rows() const { return *cursors[std::size_t(part->rowsTable)]; }
};

// Leaves the cursor past its last row, the state in which field() answers Null. An empty set is at
// its end already and is not stepped further.
void afterLast(Db::Recordset& rows)
{
    rows.moveLast();
    if (!rows.eof())
        rows.moveNext();
}

// The text a link column matches by: text without regard to case, numbers by value.
QString linkKey(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QString)
        return value.toString().toLower();
    // Numbers go through their shown text, so 5 in one table and 5.0 in the other both give "5"
    // and match.
    return displayText(value);
}

class Layout;

// What a formula of one part sees: the current rows of its part and the parts around it, and
// the rows its totals run over.
class PartScope : public Scope
{
public:
    // Totals run over rows[begin] up to but not including rows[end]. The row list is held by
    // reference, so a scope must not outlive the list it was made with.
    PartScope(const Layout& layout, RunPart& run, const std::vector<qint64>& rows,
              std::size_t begin, std::size_t end)
        : m_layout(layout), m_run(run), m_rows(rows), m_begin(begin), m_end(end)
    {}

    QVariant field(const FieldRef& ref) const override;
    void forEachRowInScope(const std::function<void()>& each) const override;
    int pageNumber() const override;
    int pageCount() const override;
    const Function* function(const QString& name) const override;

private:
    const Layout& m_layout;
    RunPart& m_run;
    const std::vector<qint64>& m_rows;
    std::size_t m_begin, m_end;
};

// Lays out one report in one pass. run() clones the cursors, opens a page and hands the main
// report to walk(), which sorts the rows into groups and sends each band to placeBand(). That
// breaks pages, places the band's elements and calls walk() again for its sub-reports. All parts
// share the position m_y and the last page of m_document, while each run has cursors of its own.
// Formulas read the rows through PartScope, so a cursor must stand on the right row before a band
// is evaluated.
class Layout
{
public:
    Layout(const Template& parsed, const Extensions& extensions, const PageSetup& page,
           int knownPageCount)
        : m_template(parsed), m_extensions(extensions), m_knownPageCount(knownPageCount),
          m_document(page, parsed.root->name, extensions)
    {
        // Positions are in millimetres from the top left of the area inside the margins. A4
        // portrait with 15 mm margins is 297 - 30 = 267 high; with a 20 mm header and a 10 mm
        // footer the body runs from 20 to 257.
        const QRectF paint = page.pageLayout().paintRect(QPageLayout::Millimeter);
        m_pageHeight = paint.height();
        const ReportPart& root = *parsed.root;
        m_bodyTop = root.pageHeader ? root.pageHeader->height : 0;
        m_bodyBottom = m_pageHeight - (root.pageFooter ? root.pageFooter->height : 0);
    }

    Document run(const Progress& progress)
    {
        m_progress = progress;
        // The runs must exist before the first page opens, because the page header already
        // evaluates its formulas against m_root.
        m_root = makeRun(*m_template.root, nullptr);
        startPage();
        walk(*m_root, m_root->allRows, 0, true);
        finishPage();
        // The document is moved out, so a Layout is good for one run.
        return std::move(m_document);
    }

    int pageNumber() const { return m_pageNumber; }
    int pageCount() const { return m_knownPageCount; }
    const Extensions& extensions() const { return m_extensions; }

private:
    std::unique_ptr<RunPart> makeRun(const ReportPart& part, RunPart* outer)
    {
        auto run = std::make_unique<RunPart>();
        run->part = &part;
        run->outer = outer;
        for (const Table& table : part.tables) {
            if (!table.bound || !table.rows)
                throw talvora::Error(
                    QStringLiteral("The report %1 cannot be read: its table %2 (designed against "
                                   "%3) has no data bound to it.")
                        .arg(m_template.root->name, table.name, table.location),
                    TableNotBound);
            // A clone gives this part its own position, so walking a sub-report leaves the rows of
            // the parts around it where they were. Tables other than the rows table stay on their
            // first row, since the walk moves just rows().
            run->cursors.push_back(table.rows->clone());
            run->cursors.back()->moveFirst();
        }
        Db::Recordset& rows = run->rows();
        for (rows.moveFirst(); !rows.eof(); rows.moveNext())
            run->allRows.push_back(rows.bookmark());
        // The rows are sorted by link key once, so that linkedRows() is a hash lookup for each
        // master row instead of a search through the whole table.
        if (!part.links.empty()) {
            for (const qint64 row : run->allRows) {
                rows.setBookmark(row);
                QString key;
                bool complete = true;
                for (const Link& link : part.links) {
                    const QVariant v = field(rows, link.child, part);
                    complete = complete && v.isValid() && !v.isNull();
                    // The separator keeps column values apart: "ab", "c" and "a", "bc" would
                    // otherwise both join to "abc".
                    key += linkKey(v) + QChar(0x1f);
                }
                // A row with Null in a link column is left out, so it matches no master row.
                if (complete)
                    run->linked[key].push_back(row);
            }
        }
        // The address of the run stays the same when the unique_ptr is returned, so the
        // sub-reports may keep it as their outer run.
        for (ReportPart* sub : part.subreports())
            run->subs.emplace(sub, makeRun(*sub, run.get()));
        return run;
    }

    static QVariant field(const Db::Recordset& cursor, const FieldRef& ref, const ReportPart& part)
    {
        // The column is checked before the row, so a missing column fails the read even when the
        // table is empty.
        const int ordinal = cursor.fieldIndex(ref.column);
        if (ordinal < 0)
            throw talvora::Error(QStringLiteral("The report %1 reads %2.%3, but the data bound to "
                                                "%2 has no column %3.")
                                     .arg(part.name, ref.table, ref.column),
                                 ExpressionFault);
        if (cursor.eof() || cursor.bof())
            return {};
        return cursor.value(ordinal);
    }

public:
    static QVariant fieldOf(RunPart& run, const FieldRef& ref)
    {
        // The search goes from the part outwards, so a table name used in both a sub-report and
        // its master means the sub-report's own. tableIndex() counts from 1 and gives 0 for a
        // table the part lacks.
        for (RunPart* p = &run; p; p = p->outer) {
            if (const int index = p->part->tableIndex(ref.table))
                return field(*p->cursors[std::size_t(index - 1)], ref, *p->part);
        }
        return {}; // the template reader lets no unknown table through
    }

private:
    // Rows sorted so that each group's rows stand together, in their order otherwise.
    void sortIntoGroups(RunPart& run, std::vector<qint64>& rows,
                        std::vector<std::vector<QVariant>>& keys)
    {
        const auto& groups = run.part->groups;
        // Without groups each row still gets an empty key list, because walk() compares the keys
        // of neighbouring rows in either case.
        keys.assign(rows.size(), {});
        if (groups.empty())
            return;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            run.rows().setBookmark(rows[i]);
            // The groups are not known yet, so a total inside a group formula sees this one row.
            PartScope scope(*this, run, rows, i, i + 1);
            for (const Group& group : groups)
                keys[i].push_back(group.by.evaluate(scope));
        }
        std::vector<std::size_t> order(rows.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Indexes are sorted, not rows, so that rows and keys can be moved in step afterwards. The
        // sort must be stable: rows with equal keys keep the order they came in.
        std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) {
            for (std::size_t g = 0; g < keys[a].size(); ++g)
                if (const int c = compareValues(keys[a][g], keys[b][g]))
                    return c < 0;
            return false;
        });
        std::vector<qint64> sortedRows;
        std::vector<std::vector<QVariant>> sortedKeys;
        for (const std::size_t i : order) {
            sortedRows.push_back(rows[i]);
            sortedKeys.push_back(std::move(keys[i]));
        }
        rows = std::move(sortedRows);
        keys = std::move(sortedKeys);
    }

    // The first level whose key changes between two rows; the number of groups when none.
    static std::size_t breakLevel(const std::vector<QVariant>& a, const std::vector<QVariant>& b)
    {
        // With keys (Smith, 1901) and (Smith, 1911) the result is 1, so the outer group goes on
        // and the inner one changes. Two equal rows give 2, which is past the last level.
        for (std::size_t g = 0; g < a.size(); ++g)
            if (compareValues(a[g], b[g]) != 0)
                return g;
        return a.size();
    }

    // Prints (or, when !placing, only measures) a part over its rows; returns the height used.
    double walk(RunPart& run, std::vector<qint64> rows, double indent, bool placing)
    {
        std::vector<std::vector<QVariant>> keys;
        sortIntoGroups(run, rows, keys);
        const ReportPart& part = *run.part;
        const std::size_t n = rows.size(), groupCount = part.groups.size();
        double height = 0;
        // Puts the cursor on the band's row first, then evaluates and places the band with totals
        // over begin to end. Every band of the walk goes through here, so the height adds up in
        // one place.
        auto band = [&](const std::optional<Band>& b, std::size_t begin, std::size_t end,
                        std::size_t current) {
            if (!b)
                return;
            if (current < n)
                run.rows().setBookmark(rows[current]);
            else
                afterLast(run.rows()); // no rows: every field is Null
            PartScope scope(*this, run, rows, begin, end);
            height += placeBand(run, *b, scope, indent, placing);
        };
        band(part.reportHeader, 0, n, 0);
        // Where the group of each level that holds row i ends, found in one pass from the end.
        std::vector<std::vector<std::size_t>> groupEnd(groupCount, std::vector<std::size_t>(n, n));
        // A group header may show totals, so the end of its group is needed before the walk gets
        // there. For one level with keys A, A, B the ends are 3 for the last row, then 2 and 2. A
        // row takes over its neighbour's end when the key at this level and those outside it are
        // unchanged.
        for (std::size_t i = n; i-- > 0;)
            for (std::size_t g = 0; g < groupCount; ++g)
                if (i + 1 < n && breakLevel(keys[i], keys[i + 1]) > g)
                    groupEnd[g][i] = groupEnd[g][i + 1];
                else
                    groupEnd[g][i] = i + 1;
        std::vector<std::size_t> groupStart(groupCount, 0);
        for (std::size_t i = 0; i < n; ++i) {
            // The first row counts as a change at level 0, which opens every group.
            const std::size_t level = i == 0 ? 0 : breakLevel(keys[i - 1], keys[i]);
            // Footers close from the innermost level outwards, on the last row of the old group,
            // before the new headers open from the outside in. A change at level 1 of 2 closes and
            // opens level 1 alone.
            if (i > 0)
                for (std::size_t g = groupCount; g-- > level;)
                    band(part.groups[g].footer, groupStart[g], i, i - 1);
            for (std::size_t g = level; g < groupCount; ++g) {
                groupStart[g] = i;
                band(part.groups[g].header, i, groupEnd[g][i], i);
            }
            // Totals in the detail band run over the innermost group, or over all rows when the
            // part has no groups.
            if (groupCount)
                band(part.detail, groupStart[groupCount - 1], groupEnd[groupCount - 1][i], i);
            else
                band(part.detail, 0, n, i);
        }
        // Closes the groups still open after the last row. With no rows none was opened, and n - 1
        // would wrap round.
        if (n > 0)
            for (std::size_t g = groupCount; g-- > 0;)
                band(part.groups[g].footer, groupStart[g], n, n - 1);
        // The report header and footer print even without rows; the test on n keeps the index from
        // wrapping below zero.
        band(part.reportFooter, 0, n, n ? n - 1 : 0);
        return height;
    }

    std::vector<qint64> linkedRows(RunPart& master, const ReportPart& sub)
    {
        RunPart& run = master.sub(&sub);
        if (sub.links.empty())
            return run.allRows;
        QString key;
        // The key must be built exactly as in makeRun(), with the same order of links, folding and
        // separator, or no row is found.
        for (const Link& link : sub.links) {
            // The master column may also belong to a part further out, as fieldOf() climbs.
            const QVariant v = fieldOf(master, link.master);
            if (!v.isValid() || v.isNull())
                return {};
            key += linkKey(v) + QChar(0x1f);
        }
        return run.linked.value(key);
    }

    double subreportHeights(RunPart& run, const Band& band)
    {
        double height = 0;
        // Measuring moves the sub-report's cursors but not those of this run, so the band's
        // current row still holds when it is placed afterwards.
        for (const Element& e : band.elements)
            if (e.kind == Element::Subreport)
                height += walk(run.sub(e.subreport.get()), linkedRows(run, *e.subreport), 0, false);
        return height;
    }

    double placeBand(RunPart& run, const Band& band, const PartScope& scope, double indent,
                     bool placing)
    {
        if (!placing)
            return band.height + subreportHeights(run, band);
        if (band.newPageBefore)
            breakPage();
        // Moves to a new page just when that helps. With a body from 20 to 257, a total of 80 at
        // 200 would end at 280 and moves; a total of 300 fits no page, so it starts here and its
        // sub-reports flow on.
        if (band.keepTogether) {
            const double total = band.height + subreportHeights(run, band);
            if (total <= m_bodyBottom - m_bodyTop && m_y + total > m_bodyBottom + 1e-6)
                breakPage();
        }
        // A band is not split across pages. The small allowance keeps rounding in the summed
        // heights from pushing out a band that fits exactly.
        if (m_y + band.height > m_bodyBottom + 1e-6)
            breakPage();
        const double top = m_y;
        placeElements(run, band, scope, indent, top);
        m_y = top + band.height;
        m_bodyEmpty = false;
        double height = band.height;
        // Sub-reports print below the whole band, one under another, shifted right by their
        // element's x. They advance m_y and may break pages themselves, so the band's own elements
        // have to be placed first.
        for (const Element& e : band.elements)
            if (e.kind == Element::Subreport)
                height += walk(run.sub(e.subreport.get()), linkedRows(run, *e.subreport),
                               indent + e.x, true);
        if (band.newPageAfter)
            breakPage();
        return height;
    }

    QImage picture(RunPart& run, const QString& title)
    {
        // A title that was not found is cached as a null image too, so the tables are searched
        // once for each title.
        const auto cached = m_pictures.constFind(title.toLower());
        if (cached != m_pictures.cend())
            return *cached;
        QImage image;
        // Goes on to the part outside when this one has no such table, no such title or an image
        // that cannot be read.
        for (RunPart* p = &run; p && image.isNull(); p = p->outer) {
            const int index = p->part->tableIndex(QStringLiteral("pictures"));
            if (!index)
                continue;
            // Searching on a clone leaves the run's own cursor on its row, which other formulas of
            // the band may still read.
            const auto cursor = p->cursors[std::size_t(index - 1)]->clone();
            for (cursor->moveFirst(); !cursor->eof(); cursor->moveNext()) {
                if (cursor->textOr(QStringLiteral("title"), {})
                        .compare(title, Qt::CaseInsensitive) == 0) {
                    image = QImage::fromData(cursor->value(QStringLiteral("pic")).toByteArray());
                    break;
                }
            }
        }
        m_pictures.insert(title.toLower(), image);
        return image;
    }

    void placeElements(RunPart& run, const Band& band, const Scope& scope, double indent,
                       double top)
    {
        // Fetched anew for each band, because a page break makes another page the last one. No
        // page is added while this loop runs.
        std::vector<PlacedItem>& items = m_document.lastPage();
        for (const Element& e : band.elements) {
            PlacedItem item;
            item.rect = QRectF(indent + e.x, top + e.y, e.width, e.height);
            item.alignment = e.alignment;
            item.lineWidth = e.lineWidth;
            switch (e.kind) {
            case Element::Subreport:
                // Placed by placeBand() once the band itself is down.
                continue;
            case Element::Text:
                item.text = e.text;
                break;
            case Element::Field:
            case Element::Formula: {
                // The display format is applied to the value first; displayText() then turns the
                // result, formatted or not, into text.
                QVariant value = e.value->evaluate(scope);
                if (!e.format.isEmpty())
                    value = Db::jetFormat(value, e.format);
                item.text = displayText(value);
                break;
            }
            case Element::Image:
                item.kind = PlacedItem::Image;
                // A formula supplies the image bytes; without one the element's text is the title
                // of a stored picture.
                if (e.value)
                    item.image = QImage::fromData(e.value->evaluate(scope).toByteArray());
                else
                    item.image = picture(run, e.text);
                if (item.image.isNull())
                    continue; // an empty frame
                break;
            case Element::Line:
                item.kind = PlacedItem::Line;
                break;
            case Element::Box:
                item.kind = PlacedItem::Box;
                break;
            }
            if (item.kind == PlacedItem::Text) {
                if (item.text.isEmpty())
                    continue;
                item.font = m_document.fontIndex(e.font);
            }
            items.push_back(std::move(item));
        }
    }

    void pageBand(const std::optional<Band>& band, double top)
    {
        if (!band)
            return;
        // Page headers and footers belong to the main report whatever part is printing, and their
        // totals run over all its rows.
        PartScope scope(*this, *m_root, m_root->allRows, 0, m_root->allRows.size());
        placeElements(*m_root, *band, scope, 0, top);
    }

    void startPage()
    {
        // The page and its number come before the header, which is written to the last page and
        // may show the number.
        m_document.addPage();
        ++m_pageNumber;
        m_y = m_bodyTop;
        m_bodyEmpty = true;
        pageBand(m_template.root->pageHeader, 0);
    }

    void finishPage()
    {
        // The footer goes on when the page is closed, so this must run before startPage() adds the
        // next one.
        if (m_template.root->pageFooter)
            pageBand(m_template.root->pageFooter, m_bodyBottom);
        if (m_progress)
            m_progress(m_pageNumber, m_knownPageCount);
    }

    void breakPage()
    {
        // A page without a body band is not broken again, so a new page after one band and before
        // the next gives one break, not a blank page.
        if (m_bodyEmpty)
            return;
        finishPage();
        startPage();
    }

    const Template& m_template;
    const Extensions& m_extensions;
    int m_knownPageCount;
    Document m_document;
    Progress m_progress;
    std::unique_ptr<RunPart> m_root;
    QHash<QString, QImage> m_pictures;
    double m_pageHeight = 0, m_bodyTop = 0, m_bodyBottom = 0, m_y = 0;
    int m_pageNumber = 0;
    bool m_bodyEmpty = true;
};

QVariant PartScope::field(const FieldRef& ref) const
{
    return Layout::fieldOf(m_run, ref);
}

void PartScope::forEachRowInScope(const std::function<void()>& each) const
{
    Db::Recordset& rows = m_run.rows();
    // The position is put back because the rest of the band, and a walk interrupted by a page
    // break, go on reading the current row. A cursor that stood on no row is returned to the end,
    // so its fields stay Null.
    const bool atRow = !rows.eof() && !rows.bof();
    const qint64 current = atRow ? rows.bookmark() : 0;
    for (std::size_t i = m_begin; i < m_end && i < m_rows.size(); ++i) {
        rows.setBookmark(m_rows[i]);
        each();
    }
    if (atRow)
        rows.setBookmark(current);
    else
        afterLast(rows);
}

int PartScope::pageNumber() const
{
    return m_layout.pageNumber();
}

int PartScope::pageCount() const
{
    return m_layout.pageCount();
}

const Function* PartScope::function(const QString& name) const
{
    return m_layout.extensions().function(name);
}

bool showsPageCount(const ReportPart& part)
{
    // Group formulas count too, as their values decide where bands fall.
    for (const Group& group : part.groups)
        if (group.by.usesPageCount())
            return true;
    for (const Band* band : part.bandsInOrder())
        for (const Element& e : band->elements)
            if ((e.value && e.value->usesPageCount()) ||
                (e.subreport && showsPageCount(*e.subreport)))
                return true;
    return false;
}

} // namespace

// A formula may ask for the page count before the last page exists. Such a report is laid out
// twice: first with 0 as the count and no progress calls, then with the number of pages that gave.
// Other reports take one pass, and their progress calls get 0 as the total.
Document Paginator::run(const Progress& progress) const
{
    if (!showsPageCount(*m_template.root))
        return Layout(m_template, m_extensions, m_page, 0).run(progress);
    const int pages = Layout(m_template, m_extensions, m_page, 0).run({}).pageCount();
    return Layout(m_template, m_extensions, m_page, pages).run(progress);
}

} // namespace Report
