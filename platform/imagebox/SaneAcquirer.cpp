/*
 * Lists SANE devices and takes one picture from one of them, with the SANE calls made on a
 * detached worker thread so that a blocked backend cannot hold the caller. devices() and acquire()
 * hand listDevices() or scan() to runBounded(), which takes the process-wide semaphore, starts the
 * thread and waits on a shared SaneJob. scan() collects the whole frame in memory, reporting
 * progress after each successful read, and toImage() converts the bytes. acquire() also turns the
 * way the wait ended into the text kept in m_unanswered.
 */
#include "platform/imagebox/SaneAcquirer.h"

#include "platform/base/LogCategories.h"
#include "platform/imagebox/ImageBox.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sane/sane.h>
#include <semaphore>
#include <thread>

namespace {

// SANE is opened for each use and closed again, so that devices plugged in meanwhile are
// found and nothing stays claimed.
class SaneSession
{
public:
    SaneSession() { m_status = sane_init(nullptr, nullptr); }
    ~SaneSession()
    {
        // sane_exit() belongs only to a sane_init() that succeeded.
        if (m_status == SANE_STATUS_GOOD)
            sane_exit();
    }
    SaneSession(const SaneSession&) = delete;
    SaneSession& operator=(const SaneSession&) = delete;
    bool ok() const { return m_status == SANE_STATUS_GOOD; }
    SANE_Status status() const { return m_status; }

private:
    SANE_Status m_status;
};

class SaneDevice
{
public:
    explicit SaneDevice(const QString& name)
    {
        m_status = sane_open(name.toUtf8().constData(), &m_handle);
    }
    ~SaneDevice()
    {
        if (m_handle) {
            // SANE wants a scan cancelled even after its last byte was read, so this serves the
            // normal end as well as the early returns of scan().
            sane_cancel(m_handle);
            sane_close(m_handle);
        }
    }
    SaneDevice(const SaneDevice&) = delete;
    SaneDevice& operator=(const SaneDevice&) = delete;
    SANE_Handle handle() const { return m_handle; }
    SANE_Status status() const { return m_status; }

private:
    SANE_Handle m_handle = nullptr;
    SANE_Status m_status;
};

void logFailure(const char* step, const QString& device, SANE_Status status)
{
    qCWarning(lcAcquire).noquote()
        << "Acquiring from" << device << "failed at" << step << ":" << sane_strstatus(status);
}

// One sample of the frame at (line, x, channel), scaled to 0..255.
uchar sample(const uchar* line, int x, int channels, int channel, int depth)
{
    switch (depth) {
    case 1: {
        // A set bit is black.
        const int bit = x * channels + channel;
        // Bits run from the most significant down: sample 10 is in byte 1 under the mask 0x80 >>
        // 2, which is 0x20.
        return (line[bit / 8] & (0x80 >> (bit % 8))) ? 0 : 255;
    }
    case 16: {
        const auto* words = reinterpret_cast<const quint16*>(line);
        // Keeps the high byte of a word in the machine's own byte order: 51200 becomes 200.
        return uchar(words[x * channels + channel] >> 8);
    }
    default:
        return line[x * channels + channel];
    }
}

QImage toImage(const QByteArray& data, const SANE_Parameters& p)
{
    const int channels = p.format == SANE_FRAME_RGB ? 3 : 1;
    // The height comes from the bytes received, not from p.lines, which a device may leave
    // unknown. An incomplete last line is dropped: 2500 bytes at 1000 per line give 2 lines.
    const int lines = p.bytes_per_line > 0 ? int(data.size() / p.bytes_per_line) : 0;
    if (p.pixels_per_line <= 0 || lines <= 0)
        return QImage();
    QImage image(p.pixels_per_line, lines,
                 channels == 3 ? QImage::Format_RGB32 : QImage::Format_Grayscale8);
    for (int y = 0; y < lines; ++y) {
        // Steps by bytes_per_line and not by the pixel count, since a line may carry padding after
        // its last pixel.
        const auto* line =
            reinterpret_cast<const uchar*>(data.constData()) + qsizetype(y) * p.bytes_per_line;
        uchar* out = image.scanLine(y);
        for (int x = 0; x < p.pixels_per_line; ++x) {
            if (channels == 3)
                reinterpret_cast<QRgb*>(out)[x] =
                    qRgb(sample(line, x, 3, 0, p.depth), sample(line, x, 3, 1, p.depth),
                         sample(line, x, 3, 2, p.depth));
            else
                out[x] = sample(line, x, 1, 0, p.depth);
        }
    }
    return image;
}

QList<AcquireDevice> listDevices()
{
    QList<AcquireDevice> found;
    SaneSession sane;
    if (!sane.ok()) {
        logFailure("start", QStringLiteral("SANE"), sane.status());
        return found;
    }
    const SANE_Device** list = nullptr;
    // SANE_TRUE asks only for devices attached to this machine. The list ends with a null pointer
    // and belongs to SANE, so its strings are copied into QStrings before the session closes.
    if (sane_get_devices(&list, SANE_TRUE) != SANE_STATUS_GOOD || !list)
        return found;
    for (int i = 0; list[i]; ++i) {
        const SANE_Device* d = list[i];
        found.append({QString::fromUtf8(d->name),
                      QStringLiteral("%1 %2 (%3)")
                          .arg(QString::fromUtf8(d->vendor), QString::fromUtf8(d->model),
                               QString::fromUtf8(d->type))});
    }
    return found;
}

QImage scan(const QString& name, const std::function<void()>& progress)
{
    SaneSession sane;
    if (!sane.ok()) {
        logFailure("start", name, sane.status());
        return QImage();
    }
    // Declared after the session and so destroyed before it: the handle must be closed before
    // sane_exit() runs.
    SaneDevice device(name);
    if (device.status() != SANE_STATUS_GOOD) {
        logFailure("open", name, device.status());
        return QImage();
    }
    if (const SANE_Status status = sane_start(device.handle()); status != SANE_STATUS_GOOD) {
        logFailure("start of the scan", name, status);
        return QImage();
    }
    SANE_Parameters p{};
    // Asked after sane_start(), because until then SANE gives only an estimate of the frame.
    if (const SANE_Status status = sane_get_parameters(device.handle(), &p);
        status != SANE_STATUS_GOOD) {
        logFailure("reading the parameters", name, status);
        return QImage();
    }
    // One frame of gray or interleaved colour; three-pass colour is not taken.
    if ((p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB) ||
        (p.depth != 1 && p.depth != 8 && p.depth != 16) || p.bytes_per_line <= 0) {
        qCWarning(lcAcquire).noquote()
            << "Acquiring from" << name << "gave a frame kind that is not taken:" << p.format
            << p.depth;
        return QImage();
    }
    const qint64 limit = ImageBox::MaxPixels;
    // A device that does not know its height reports -1 lines; the product is then negative and
    // passes, and the check in the read loop sets the bound instead. Widening to qint64 first
    // keeps the product from overflowing an int.
    if (qint64(p.lines) * p.pixels_per_line > limit) {
        qCWarning(lcAcquire).noquote()
            << "Acquiring from" << name << "refused: the picture would be too large";
        return QImage();
    }
    QByteArray data;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (;;) {
        SANE_Int length = 0;
        const SANE_Status status = sane_read(
            device.handle(), reinterpret_cast<SANE_Byte*>(buffer.data()), buffer.size(), &length);
        if (status == SANE_STATUS_EOF)
            break;
        if (status != SANE_STATUS_GOOD) {
            logFailure("reading the picture", name, status);
            return QImage();
        }
        // A read may deliver less than the buffer holds, so only length bytes count.
        data.append(buffer.constData(), length);
        // Gives the waiting caller a new stall limit, which therefore bounds the gap between reads
        // and not the length of the scan.
        progress();
        // Counts the complete lines so far: 750000 bytes at 7500 per line and 2500 pixels a line
        // make 250000 pixels.
        if (data.size() / p.bytes_per_line * qint64(p.pixels_per_line) > limit) {
            qCWarning(lcAcquire).noquote()
                << "Acquiring from" << name << "stopped: the picture is too large";
            return QImage();
        }
    }
    return toImage(data, p);
}

// SANE is one session per process: a session left behind still waiting holds it.
std::binary_semaphore& saneFree()
{
    // A semaphore and not a mutex, because runBounded() acquires it on the caller's thread and the
    // worker releases it, which a mutex does not allow.
    static std::binary_semaphore free{1};
    return free;
}

// What the caller and the SANE thread share; it outlives a caller that stopped waiting.
template <class Result> struct SaneJob
{
    std::mutex lock;
    std::condition_variable changed;
    // Guarded by lock, as result is. The waiter compares it with the value it last saw, so a step
    // made while it was not waiting still counts.
    quint64 progress = 0;
    std::optional<Result> result;

    void advance()
    {
        {
            const std::lock_guard guard(lock);
            ++progress;
        }
        // Notified after unlocking, so that the woken caller does not run straight into a held
        // lock.
        changed.notify_all();
    }
};

// Runs work on a thread of its own. A backend may block for ever (a scanner that stopped
// answering, a reader thread the library cannot join), so the caller waits only while work
// reports progress at least once per stall limit; after that the work is left to itself and
// nothing is returned. The wait blocks the caller, but never for longer than that.
enum class Wait
{
    // The work delivered its result, which may itself be a null picture or an empty list.
    Ended,
    Stalled,
    Held
};

// work must own what it uses, as acquire() ensures by capturing name by value: after a stall it
// runs on when the caller's variables are gone.
template <class Result>
std::optional<Result> runBounded(std::chrono::milliseconds stallLimit, const QString& device,
                                 std::function<Result(const std::function<void()>& progress)> work,
                                 Wait& wait)
{
    wait = Wait::Held;
    // This wait is bounded too, so a call made while an abandoned worker holds the session gives
    // up after stallLimit.
    if (!saneFree().try_acquire_for(stallLimit)) {
        qCWarning(lcAcquire).noquote()
            << "Acquiring from" << device
            << "is not possible: SANE is still held by a device that stopped answering";
        return std::nullopt;
    }
    auto job = std::make_shared<SaneJob<Result>>();
    try {
        // Detached, since joining could block for ever and destroying a joinable std::thread ends
        // the program.
        std::thread([job, work = std::move(work)] {
            std::optional<Result> result;
            try {
                // A reference to job is enough here, as the enclosing lambda owns a share of it
                // for the whole run.
                result = work([&job] { job->advance(); });
            } catch (const std::exception& e) {
                // Nothing is returned; the caller logs the wait's end.
                qCWarning(lcAcquire) << "the scanner's work failed:" << e.what();
            } catch (...) {
                qCWarning(lcAcquire) << "the scanner's work failed";
            }
            {
                // Stored under the lock the caller tests it under, so the notify below cannot fall
                // unseen between that test and the wait.
                const std::lock_guard guard(job->lock);
                job->result = std::move(result);
                ++job->progress;
            }
            // By now work has returned and its SaneSession is closed, so the next run may open
            // SANE. A worker that finishes after its caller gave up releases here too.
            saneFree().release();
            job->changed.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // No worker was started to release the semaphore, so it is given back here.
        saneFree().release();
        qCWarning(lcAcquire).noquote() << "Acquiring from" << device << "failed: no thread";
        return std::nullopt;
    }
    std::unique_lock guard(job->lock);
    wait = Wait::Stalled;
    for (;;) {
        if (job->result) {
            wait = Wait::Ended;
            return std::move(job->result);
        }
        // Each change of the counter starts a new stallLimit: with 90 s, a scan of ten minutes
        // goes through as long as no gap between reports reaches 90 s. The predicate keeps a
        // spurious wake-up from passing for progress.
        const quint64 seen = job->progress;
        if (!job->changed.wait_for(guard, stallLimit,
                                   [&] { return job->result || job->progress != seen; })) {
            qCWarning(lcAcquire).noquote()
                << "Acquiring from" << device << "stopped: the device gave nothing for"
                << stallLimit.count() << "ms";
            return std::nullopt;
        }
    }
}

} // namespace

QList<AcquireDevice> SaneAcquirer::devices()
{
    Wait wait;
    // A stall or a held session gives the same empty list as finding no device, and m_unanswered
    // stays as it was.
    return runBounded<QList<AcquireDevice>>(
               m_stallLimit, QStringLiteral("SANE"),
               [](const std::function<void()>&) { return listDevices(); }, wait)
        .value_or(QList<AcquireDevice>());
}

QImage SaneAcquirer::acquire(const QString& name)
{
    Wait wait;
    const std::optional<QImage> picture = runBounded<QImage>(
        m_stallLimit, name,
        [name](const std::function<void()>& progress) { return scan(name, progress); }, wait);
    switch (wait) {
    // A scan that failed but came back in time ends here as well, with a null picture and no text.
    case Wait::Ended:
        m_unanswered.clear();
        break;
    case Wait::Stalled:
        m_unanswered = QStringLiteral("The scanner or camera %1 stopped answering. Check that "
                                      "it is switched on and connected, then try again.")
                           .arg(name);
        break;
    case Wait::Held:
        m_unanswered = QStringLiteral("A scanner or camera that stopped answering still holds "
                                      "the scanning. Close Talvora and start it again to scan.");
        break;
    }
    return picture.value_or(QImage());
}

namespace Acquisition {

ImageAcquirer& current()
{
    // Made at the first call and kept until the program ends, so m_unanswered lasts from one call
    // to the next.
    static SaneAcquirer sane;
    return sane;
}

} // namespace Acquisition
