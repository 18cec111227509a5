#include "stock/StockQueries.h"

#include "platform/db/NamedQueries.h"

namespace Stock {

void registerQueries()
{
    // The family condition sits inside the join, so that a size the family is not made in
    // still gives its row.
    Db::NamedQueries::add(
        itemsAndSizesQuery,
        QStringLiteral(
            "SELECT s.[size] AS [Sizes.Size], s.[listorder] AS [listorder], s.[k] AS [sizek], "
            "i.[k] AS [k], i.[default buy] AS [default buy], i.[default sell] AS [default sell], "
            "i.[reorderlevel] AS [reorderlevel], i.[minimumreorder] AS [minimumreorder] "
            "FROM [sizes] s LEFT JOIN [item types] i ON i.[size] = s.[k] "
            "AND i.[family] = jetparam('thefamily') AND i.[deleted] IS NULL "
            "WHERE s.[sizegroup] = jetparam('thesizegroup') AND s.[deleted] IS NULL"),
        {QStringLiteral("thefamily"), QStringLiteral("thesizegroup")});
}

} // namespace Stock
