// The query model's file: single-byte Western text with CR LF line ends; "[name]" sections of
// "key=value" lines in a fixed order, each ended by a line holding one blank, except a field
// followed by its value-list SQL and the root group (an empty line) and the last section (its
// last line end). Values run to the end of the line; a double quote inside one is written \";
// list items holding a blank are written between double quotes. Reading a file and writing the
// model again gives the same bytes.
#pragma once

#include "platform/base/Error.h"
#include "platform/querypanel/QueryModel.h"

#include <QByteArray>

namespace QueryPanel {

// A model file that cannot be read: the message names the line and what is wrong with it.
class QueryModelError : public talvora::Error
{
public:
    using talvora::Error::Error;
};

namespace QueryModelFile {

QueryModel parse(const QByteArray& bytes);
QByteArray write(const QueryModel& model);

// The file by path; a missing or unreadable file raises QueryModelError naming it.
QueryModel load(const QString& path);
void save(const QueryModel& model, const QString& path);

// Comma-separated items, an item holding a blank between double quotes.
QStringList splitList(const QString& value);
QString joinList(const QStringList& items);

} // namespace QueryModelFile
} // namespace QueryPanel
