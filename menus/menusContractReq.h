// The contract requirements a context menu offers for the selected members: those in effect
// (begun, not ended, not deleted) that cover one of the members or are billed to one of them.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace menus {

struct ContractRequirement
{
    QString key; // contractconfigk
    QString description;
    bool needsAction; // days out of contract, or a contract still to be signed
};

// By description, each requirement once; the first row of a requirement decides its flag.
QList<ContractRequirement> contractRequirementsFor(const QStringList& memberKeys);

} // namespace menus
