// Binding and walking the parts of a report.
#include "platform/report/ReportPart.h"

#include "platform/db/Recordset.h"

namespace Report {

void ReportPart::bind(int index, std::shared_ptr<Db::Recordset> rows)
{
    // table() goes through at(), so index 0 or one past the count raises std::out_of_range before
    // anything changes.
    Table& t = table(index);
    t.bound = true;
    t.rows = std::move(rows);
}

int ReportPart::tableIndex(const QString& tableName) const
{
    // Gives position plus one, so that 0 can mean "none" and the result can be used as a
    // condition.
    for (std::size_t i = 0; i < tables.size(); ++i)
        if (tables[i].name.compare(tableName, Qt::CaseInsensitive) == 0)
            return int(i) + 1;
    return 0;
}

std::vector<const Band*> ReportPart::bandsInOrder() const
{
    std::vector<const Band*> bands;
    // The pointers lead into this part's own bands and groups; adding a group afterwards may leave
    // them dangling. Groups A, B give header A, header B, detail, footer B, footer A.
    auto add = [&bands](const std::optional<Band>& band) {
        if (band)
            bands.push_back(&*band);
    };
    add(reportHeader);
    add(pageHeader);
    for (const Group& group : groups)
        add(group.header);
    add(detail);
    for (auto it = groups.rbegin(); it != groups.rend(); ++it)
        add(it->footer);
    add(pageFooter);
    add(reportFooter);
    return bands;
}

std::vector<ReportPart*> ReportPart::subreports() const
{
    std::vector<ReportPart*> parts;
    for (const Band* band : bandsInOrder())
        for (const Element& element : band->elements)
            if (element.kind == Element::Subreport)
                parts.push_back(element.subreport.get());
    return parts;
}

} // namespace Report
