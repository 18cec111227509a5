#include "bench/support/SchoolCache.h"

#include "bench/support/SchoolSources.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <sqlite3.h>
#include <system_error>
#include <unistd.h>

namespace {

// Of an entry's layout and of its keys' stream: a change to either takes the next number.
constexpr quint32 kFormat = 1;
constexpr quint32 kMagic = 0x5343484b;

// Every field of both goes into the cache below (the size into the entry's name, the keys into
// its stream); a field added to either must be added there too, or a copied school would come
// without it.
static_assert(sizeof(LargeSchoolSize) == 128,
              "a new field of LargeSchoolSize goes into describe()");
static_assert(sizeof(LargeSchoolKeys) == 312,
              "a new field of LargeSchoolKeys goes into writeKeys() and readKeys()");

const QString kSchoolFile = QStringLiteral("school.kvd");
const QString kKeysFile = QStringLiteral("keys");
const QString kAboutFile = QStringLiteral("about.txt");
const QString kWritingPrefix = QStringLiteral("writing-");

QString folder()
{
    if (qEnvironmentVariableIsSet("TALVORA_BENCH_SCHOOL_CACHE"))
        return qEnvironmentVariable("TALVORA_BENCH_SCHOOL_CACHE");
    return QString::fromUtf8(SchoolSources::kCacheFolder);
}

// What decides the school besides the sources, a line each; kept in the entry for the curious.
QString describe(const LargeSchoolSize& s, quint32 seed)
{
    QString text;
    const auto line = [&text](const char* name, const QString& value) {
        text += QLatin1String(name) + QLatin1Char(' ') + value + QLatin1Char('\n');
    };
    const auto number = [&line](const char* name, qint64 value) {
        line(name, QString::number(value));
    };
    QStringList shares;
    for (const int share : s.locationShares)
        shares << QString::number(share);
    number("seed", seed);
    number("members", s.members);
    number("families", s.families);
    number("locations", s.locations);
    line("locationShares", shares.join(QLatin1Char(',')));
    number("arts", s.arts);
    number("postcodes", s.postcodes);
    number("years", s.years);
    number("classesPerLocationArt", s.classesPerLocationArt);
    number("classTimesPerClass", s.classTimesPerClass);
    line("lessonsPerWeek", QString::number(s.lessonsPerWeek, 'g', 17));
    number("ordersPerYear", s.ordersPerYear);
    line("lastDay", s.lastDay.toString(Qt::ISODate));
    number("requirements", s.requirements);
    number("contracts", s.contracts);
    number("suppliers", s.suppliers);
    number("stockItems", s.stockItems);
    number("purchaseOrders", s.purchaseOrders);
    number("linesPerOrder", s.linesPerOrder);
    number("bigOrderLines", s.bigOrderLines);
    number("reportFolders", s.reportFolders);
    number("reports", s.reports);
    number("reportWindowRows", s.reportWindowRows);
    return text;
}

// Entries of the sources as built start with this; any other is of sources since changed.
QString sourcesPrefix()
{
    return QString::fromLatin1(SchoolSources::kHash).left(12) + QLatin1Char('-');
}

QString entryName(const QString& description)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArray::number(kFormat));
    hash.addData(QByteArrayView(SchoolSources::kHash));
    hash.addData(QByteArrayView(sqlite3_libversion()));
    hash.addData(description.toUtf8());
    return sourcesPrefix() + QString::fromLatin1(hash.result().toHex().left(24));
}

bool writeKeys(const QString& path, const LargeSchoolKeys& k, qint64 schoolBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << kFormat << schoolBytes << k.siteCode << k.locations << k.arts << k.classTimes
        << k.instructors << k.busiestMembers << k.requirements << k.classFeePackage << k.suppliers
        << k.stockItems << k.bigSentOrder << k.bigUnsentOrder << k.firstDay << k.lastDay << k.rows;
    return out.status() == QDataStream::Ok && file.flush();
}

bool readKeys(const QString& path, LargeSchoolKeys& k, qint64& schoolBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, format = 0;
    in >> magic >> format;
    if (magic != kMagic || format != kFormat)
        return false;
    in >> schoolBytes >> k.siteCode >> k.locations >> k.arts >> k.classTimes >> k.instructors >>
        k.busiestMembers >> k.requirements >> k.classFeePackage >> k.suppliers >> k.stockItems >>
        k.bigSentOrder >> k.bigUnsentOrder >> k.firstDay >> k.lastDay >> k.rows;
    return in.status() == QDataStream::Ok && in.atEnd();
}

// On disk, as a school's file is when the program opens it: a copy left in the page cache is
// written back while the benchmark runs, and a commit's flush waits for it.
bool flushed(const QString& file)
{
    QFile copy(file);
    return copy.open(QIODevice::ReadWrite) && ::fsync(copy.handle()) == 0;
}

// Copies a closed school's file, flushed; a copy that fails leaves nothing behind.
bool copySchool(const QString& from, const QString& to)
{
    std::error_code error;
    const std::filesystem::path target(QFile::encodeName(to).toStdString());
    if (std::filesystem::copy_file(QFile::encodeName(from).toStdString(), target, error) &&
        flushed(to))
        return true;
    if (error != std::errc::file_exists)
        std::filesystem::remove(target, error);
    return false;
}

// Entries of other sources, which no build of these will read again, and what a program that
// died while keeping a school left behind.
void prune(const QDir& cache)
{
    const QDateTime dayAgo = QDateTime::currentDateTime().addDays(-1);
    for (const QFileInfo& entry : cache.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const bool stale = entry.fileName().startsWith(kWritingPrefix)
                               ? entry.lastModified() < dayAgo
                               : !entry.fileName().startsWith(sourcesPrefix());
        if (stale)
            QDir(entry.filePath()).removeRecursively();
    }
}

// Keeps a copy of a school just written: made aside and renamed into place whole, so that a
// program reading the cache meanwhile sees the entry complete or not at all. False when it was
// not kept.
bool keep(const QDir& cache, const QString& name, const QString& description, const QString& file,
          const LargeSchoolKeys& keys)
{
    if (!cache.mkpath(QStringLiteral(".")))
        return false;
    prune(cache);
    QTemporaryDir aside(cache.filePath(kWritingPrefix + QStringLiteral("XXXXXX")));
    if (!aside.isValid())
        return false;
    const QDir dir(aside.path());
    QFile about(dir.filePath(kAboutFile));
    if (!copySchool(file, dir.filePath(kSchoolFile)) ||
        !writeKeys(dir.filePath(kKeysFile), keys, QFileInfo(file).size()) ||
        !about.open(QIODevice::WriteOnly) || about.write(description.toUtf8()) < 0 ||
        !about.flush())
        return false;
    about.close();
    // Fails when another program kept the same school first: its entry stands, ours goes.
    if (std::rename(QFile::encodeName(aside.path()).constData(),
                    QFile::encodeName(cache.filePath(name)).constData()) != 0)
        return false;
    aside.setAutoRemove(false);
    return true;
}

} // namespace

namespace SchoolCache {

LargeSchoolKeys write(const QString& file, const LargeSchoolSize& size, quint32 seed)
{
    const QString where = folder();
    if (where.isEmpty())
        return LargeSchool::write(file, size, seed);
    const QDir cache(where);
    const QString description = describe(size, seed);
    const QString name = entryName(description);
    const QDir entry(cache.filePath(name));
    QElapsedTimer timer;
    timer.start();
    LargeSchoolKeys keys;
    qint64 bytes = -1;
    if (readKeys(entry.filePath(kKeysFile), keys, bytes) &&
        QFileInfo(entry.filePath(kSchoolFile)).size() == bytes &&
        copySchool(entry.filePath(kSchoolFile), file)) {
        std::fprintf(stderr, "School of %d members (seed %u) copied from %s in %.1f s\n",
                     size.members, unsigned(seed), qPrintable(entry.path()),
                     double(timer.elapsed()) / 1000);
        return keys;
    }
    keys = LargeSchool::write(file, size, seed);
    const bool kept = keep(cache, name, description, file, keys);
    std::fprintf(stderr, "School of %d members (seed %u) written%s in %.1f s\n", size.members,
                 unsigned(seed), kept ? " and kept in the cache" : "",
                 double(timer.elapsed()) / 1000);
    return keys;
}

} // namespace SchoolCache
