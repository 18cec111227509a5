// The internet connection control: whether the computer is connected and how, whether a web
// address can be reached, a download of an address to a file, and the control's own cache of
// downloaded pages. Every call but the two started ones is synchronous: it waits in a local event
// loop that takes no user input, and the events it raises come before it returns. The control only
// fetches and stores; nothing it downloads is ever run. Dialling is not offered here: the dialling
// calls raise no event, as a failed call does.
#pragma once

#include "controls/wiremind/WiremindExport.h"

#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>

class QNetworkAccessManager;
class QNetworkDiskCache;
class QNetworkReply;
class QSaveFile;

class WIREMIND_EXPORT Wiremind : public QWidget
{
    Q_OBJECT

public:
    // What the system says of the connection, read afresh at every access.
    struct State
    {
        bool connected = false;
        bool configured = false;
        bool lan = false;
        bool modem = false;
        bool offline = false;
        bool proxy = false;
    };
    using StateSource = std::function<State(const QUrl& probe)>;

    static constexpr int DownloadTimeoutMs = 30000;
    static constexpr int ReachTimeoutMs = 5000;
    // How far a started download reads ahead of what the control has taken.
    static constexpr qint64 ReadAheadBytes = 64 * 1024;
    // The control's fixed size.
    static constexpr int SizeTwips = 500;

    explicit Wiremind(QWidget* parent = nullptr);
    ~Wiremind() override;

    // Connection state.
    bool Connected() const;
    bool WiremindionConfigured() const;
    bool WiremindionViaLAN() const;
    bool WiremindionViaModem() const;
    bool WiremindionOffline() const;
    bool WiremindionViaProxy() const;
    bool RASInstalled() const { return false; }
    // A TCP connection to the address's host and port (the scheme's port when it names none).
    bool IsDestinationReachable(const QString& newURL);

    // Dialling is left to the system: these raise no event.
    void DefaultConnection() {}
    void AutoConnection() {}
    void Disconnect() {}

    // An http or https address fetched into a temporary file beside the destination, which then
    // replaces it: DownloadComplete for a 2xx answer, else DownloadFailed (the destination is
    // left as it was). A relative destination is taken from the current folder.
    void DownloadURL(const QString& DownloadSource, const QString& DownloadDestination);
    // The same download without waiting: DownloadComplete or DownloadFailed comes later from
    // the event loop, so the user's input is never held up by a slow site. The page is never
    // kept in the cache, and one larger than maxBytes (when above 0) is abandoned as failed at
    // once: its connection is closed and nothing more of it is read.
    void startDownload(const QString& source, const QString& destination, qint64 maxBytes);
    // IsDestinationReachable without waiting: DestinationChecked follows from the event loop.
    void startReachabilityCheck(const QString& url);
    // The cached entries whose address is exactly this text (letter case counts), each removed
    // with its own URLRemovedFromCache.
    void RemoveFromCache(const QString& removeURL);
    // Every cached entry removed, then one CacheCleared.
    void ClearCache();

    // The folder of the control's cache (by default a folder of the user's cache location).
    void setCacheDirectory(const QString& folder);
    QString cacheDirectory() const;
    // The address whose proxy decides WiremindionViaProxy.
    void setProbeUrl(const QUrl& url) { m_probe = url; }
    // The connection state's source: the system's by default; a stand-in may replace it.
    void setStateSource(StateSource source);
    void setDownloadTimeout(int ms) { m_downloadTimeout = ms; }
    void setReachTimeout(int ms) { m_reachTimeout = ms; }
    // The state as the system reports it: the network information backend when one loads,
    // else the interfaces (connected and configured while a non-loopback one is up).
    static State systemState(const QUrl& probe);

signals:
    // The property Connected has the event's name.
    void ConnectedEvent();
    void Disconnected();
    void DownloadComplete();
    void DownloadFailed();
    void URLRemovedFromCache();
    void CacheCleared();
    void DestinationChecked(bool reachable);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    State state() const;
    bool fetch(const QUrl& source, const QString& destination);
    void finishDownload(QNetworkReply* reply, QSaveFile* file, bool inTime, bool written);
    QStringList cachedAddresses() const;

    QNetworkAccessManager* m_net;
    QNetworkDiskCache* m_cache;
    StateSource m_source;
    QUrl m_probe;
    int m_downloadTimeout = DownloadTimeoutMs;
    int m_reachTimeout = ReachTimeoutMs;
};
