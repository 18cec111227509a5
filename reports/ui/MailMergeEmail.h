// The e-mail destination of the mail merge: one message a record, to the record's address,
// with the report's name as subject and the merged letter as HTML and as plain text, sent
// through the mail server of the user's settings.
#pragma once

#include "platform/base/Error.h"
#include "platform/merge/MergeRecords.h"
#include "platform/merge/RtfTemplate.h"

#include <QString>

namespace reporting {

struct MailMergeTally
{
    int sent = 0;
    int withoutAddress = 0;
    int notAnAddress = 0;
    int refused = 0; // addresses the server would not take
    bool cancelled = false;
};

// The server could not be reached or refused the login: the merge stops, and the settings
// dialog is offered again.
class MailServerFailure : public talvora::Error
{
public:
    using talvora::Error::Error;
};

// Sends the merge. `addressField` is the merge name of the report's e-mail field. Asks for the
// mail server settings when they are not yet confirmed or the password is not at hand; a
// cancelled dialog sends nothing. Raises talvora::Error (MailServerFailure for the server).
MailMergeTally mergeToEmail(const QString& reportName, const Merge::RtfTemplate& rtfTemplate,
                            const Merge::MergeRecords& records, const QString& addressField);

// The closing message's text.
QString mailMergeSummary(const MailMergeTally& tally);

// After a MailServerFailure: the settings dialog with the reason, saved when confirmed.
void offerMailServerSettings(const QString& reason);

} // namespace reporting
