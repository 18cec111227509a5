/*
 * Measures how long another program's window takes to answer _NET_WM_PING messages over its own X
 * connection. A caller finds a window by process id and title, starts a thread that pings it at a
 * fixed interval, and takes stretches: the pings sent since the last stretch, how many stayed
 * unanswered, and the longest wait. Sent and answered times are matched by a sequence number that
 * travels inside the ping. Only the thread reads answers, so a stretch has to be taken before
 * stop. Without an X display the public calls do nothing or return an empty result.
 */
#include "bench/desk/DeskPing.h"

#include <QByteArray>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <poll.h>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

// Gives XCB_ATOM_NONE when the server sends no reply. The second argument of the request, 0, makes
// the server create an atom that does not exist yet.
xcb_atom_t atomNamed(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The property's 32-bit values, or its bytes as text.
std::vector<std::uint32_t> cardinals(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                                     xcb_atom_t type)
{
    std::vector<std::uint32_t> values;
    // Lengths in the request count 32-bit units, so 64 reads up to 64 values. The reply's length
    // counts bytes, hence the division by 4: 12 bytes are 3 values.
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 64), nullptr);
    // A missing property comes back with format 0, and a vanished window gives no reply; both
    // yield an empty vector.
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

QString textOf(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type)
{
    QString text;
    // 256 units of four bytes: a longer name is cut at 1024 bytes.
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 256), nullptr);
    if (reply && reply->format == 8)
        text = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                 xcb_get_property_value_length(reply));
    std::free(reply);
    return text;
}

} // namespace

// Holds the connection and the pinging thread. Where both mutexes are needed, m_xcb is taken
// before m_mutex; keep that order, or send and readAnswers could deadlock with a new caller.
class DeskPing::Pinger
{
public:
    // Takes ownership of a connection that has already been checked for errors; the destructor
    // closes it.
    Pinger(xcb_connection_t* connection) : m_c(connection)
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        m_protocols = atomNamed(m_c, "WM_PROTOCOLS");
        m_ping = atomNamed(m_c, "_NET_WM_PING");
        m_delete = atomNamed(m_c, "WM_DELETE_WINDOW");
        m_pid = atomNamed(m_c, "_NET_WM_PID");
        m_netName = atomNamed(m_c, "_NET_WM_NAME");
        m_utf8 = atomNamed(m_c, "UTF8_STRING");
        // The answers go to the root window, for whoever listens to its structure.
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_c);
    }
    ~Pinger()
    {
        // The thread uses the connection until it is joined, so it must end before the disconnect.
        stop();
        xcb_disconnect(m_c);
    }

    std::optional<std::uint32_t> find(qint64 pid, const QString& title,
                                      std::chrono::milliseconds wait,
                                      const std::vector<std::uint32_t>& known)
    {
        // The connection is shared with the pinging thread; libxcb keeps each reply to its asker.
        const auto deadline = Clock::now() + wait;
        // The search comes before the deadline check, so a wait of zero still looks once.
        for (;;) {
            if (auto window = findNow(m_root, pid, title, known, 0))
                return window;
            if (Clock::now() >= deadline)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    void start(std::uint32_t window, std::chrono::microseconds every)
    {
        // Joins an earlier thread first: assigning to a std::thread that is still joinable ends
        // the program.
        stop();
        {
            const std::lock_guard lock(m_mutex);
            m_window = window;
            m_sent.clear();
            m_answered.clear();
            // Numbers run on across starts. If m_next is 41 here, a late answer to ping 38 finds
            // no entry in m_sent and is dropped instead of counting for the new window.
            m_from = m_next;
        }
        // Must be set before the thread begins, or run could see false and return at once.
        m_running = true;
        m_thread = std::thread([this, every] { run(every); });
    }

    Stretch stretch(std::chrono::milliseconds wait)
    {
        std::unique_lock lock(m_mutex);
        // Fixed before waiting, because the wait releases the mutex and the thread goes on
        // sending. Pings from here on belong to the next stretch.
        const std::uint32_t until = m_next; // pings from m_from up to here
        const auto deadline = Clock::now() + wait;
        m_changed.wait_until(lock, deadline, [&] {
            for (std::uint32_t seq = m_from; seq < until; ++seq) {
                if (!m_answered.count(seq))
                    return false;
            }
            return true;
        });
        Stretch result;
        const auto now = Clock::now();
        for (std::uint32_t seq = m_from; seq < until; ++seq) {
            const auto sent = m_sent.find(seq);
            if (sent == m_sent.end())
                continue;
            ++result.pings;
            const auto answered = m_answered.find(seq);
            // An unanswered ping counts with the time it has waited so far: sent 300 ms ago
            // without an answer, it makes the longest wait at least 300 ms.
            const auto at = answered == m_answered.end() ? now : answered->second;
            if (answered == m_answered.end())
                ++result.unanswered;
            result.longestWaitMs =
                std::max(result.longestWaitMs,
                         std::chrono::duration<double, std::milli>(at - sent->second).count());
            // Once counted, a ping is forgotten, so an answer that comes later is ignored and no
            // ping appears in two stretches.
            m_sent.erase(sent);
            if (answered != m_answered.end())
                m_answered.erase(answered);
        }
        m_from = until;
        return result;
    }

    void askToClose(xcb_window_t window)
    {
        const std::lock_guard x(m_xcb);
        sendProtocol(window, m_delete, XCB_CURRENT_TIME);
    }

    void stop()
    {
        // Nothing wakes the thread's poll, so the join can take up to about one ping interval.
        // Calling this with no thread running is harmless.
        m_running = false;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    // Walks the window tree depth first and returns the first match. Depth 0 looks at the root's
    // children and depth 2 is the last, so windows up to three levels below the root are
    // considered. A window that vanishes during the walk gives empty properties and is passed
    // over.
    std::optional<std::uint32_t> findNow(xcb_window_t parent, qint64 pid, const QString& title,
                                         const std::vector<std::uint32_t>& known, int depth)
    {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(m_c, xcb_query_tree(m_c, parent), nullptr);
        if (!tree)
            return std::nullopt;
        std::vector<xcb_window_t> children(xcb_query_tree_children(tree),
                                           xcb_query_tree_children(tree) +
                                               xcb_query_tree_children_length(tree));
        std::free(tree);
        for (xcb_window_t w : children) {
            const auto pids = cardinals(m_c, w, m_pid, XCB_ATOM_CARDINAL);
            // The process id is tested first, since each further test costs a round trip to the
            // server. Windows listed in known are skipped, which lets a caller find a new window
            // of the same process.
            if (!pids.empty() && pids.front() == std::uint32_t(pid) &&
                std::find(known.begin(), known.end(), w) == known.end() && answersPings(w) &&
                viewable(w)) {
                QString name = textOf(m_c, w, m_netName, m_utf8);
                if (name.isEmpty())
                    name = textOf(m_c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
                // An empty title accepts any name; otherwise part of the name is enough.
                if (title.isEmpty() || name.contains(title))
                    return w;
            }
            // A window manager puts each window in a frame of its own.
            if (depth < 2) {
                if (auto found = findNow(w, pid, title, known, depth + 1))
                    return found;
            }
        }
        return std::nullopt;
    }

    bool answersPings(xcb_window_t w)
    {
        const auto protocols = cardinals(m_c, w, m_protocols, XCB_ATOM_ATOM);
        return std::find(protocols.begin(), protocols.end(), m_ping) != protocols.end();
    }

    bool viewable(xcb_window_t w)
    {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, w), nullptr);
        // Viewable means that the window and all its ancestors are mapped, not that nothing covers
        // it.
        const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return shown;
    }

    void run(std::chrono::microseconds every)
    {
        auto due = Clock::now();
        const int fd = xcb_get_file_descriptor(m_c);
        while (m_running) {
            const auto now = Clock::now();
            if (now >= due) {
                send();
                // Adding to due rather than to now keeps the rhythm from drifting. At an interval
                // of 10 ms, a ping due at 100 but sent at 103 is followed by one due at 110; after
                // a wake at 135, 110 is past and the next is due at 145.
                due += every;
                if (due < now)
                    due = now + every; // a stall of this thread sends no burst
            }
            // Rounds down to whole milliseconds: with 0.7 ms left, poll gets 0 and the loop turns
            // without sleeping until the ping is due.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - now);
            pollfd ready{fd, POLLIN, 0};
            ::poll(&ready, 1, int(std::max<qint64>(0, left.count())));
            // Called after a time-out too, because events that libxcb read while fetching a reply
            // for find sit in its queue, where poll cannot see them.
            readAnswers();
        }
    }

    void send()
    {
        const std::lock_guard x(m_xcb);
        std::uint32_t seq;
        std::uint32_t window;
        {
            const std::lock_guard lock(m_mutex);
            seq = m_next++;
            window = m_window;
            // Recorded before the message leaves, so an answer always finds its ping.
            m_sent[seq] = Clock::now();
        }
        // The timestamp's place carries the ping's number back.
        sendProtocol(window, m_ping, seq);
    }

    // A window manager's protocol message, to the client that made the window.
    void sendProtocol(xcb_window_t window, xcb_atom_t protocol, std::uint32_t value)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = m_protocols;
        event.data.data32[0] = protocol;
        event.data.data32[1] = value;
        event.data.data32[2] = window;
        xcb_send_event(m_c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
        // Requests stay in libxcb's buffer until flushed, which would add to the measured wait.
        xcb_flush(m_c);
    }

    void readAnswers()
    {
        const std::lock_guard x(m_xcb);
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
            // The top bit marks events made by SendEvent: 161 & 0x7f is 33, a client message.
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                // An answer is the ping sent back with its window changed to the root, which tells
                // it from other protocol messages.
                if (message->type == m_protocols && message->data.data32[0] == m_ping &&
                    message->window == m_root) {
                    const auto at = Clock::now();
                    const std::lock_guard lock(m_mutex);
                    // A second answer to the same number changes nothing, as emplace keeps the
                    // first time.
                    if (m_sent.count(message->data.data32[1]))
                        m_answered.emplace(message->data.data32[1], at);
                    m_changed.notify_all();
                }
            }
            std::free(event);
        }
    }

    xcb_connection_t* m_c;
    xcb_window_t m_root = 0;
    xcb_atom_t m_protocols = 0, m_ping = 0, m_delete = 0, m_pid = 0, m_netName = 0, m_utf8 = 0;
    std::mutex m_xcb; // one user of the connection at a time
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::uint32_t, Clock::time_point> m_sent;
    std::map<std::uint32_t, Clock::time_point> m_answered;
    std::uint32_t m_window = 0;
    std::uint32_t m_next = 1;
    // First ping not yet taken by a stretch; those from here up to m_next are still in m_sent.
    std::uint32_t m_from = 1;
    std::atomic<bool> m_running = false;
    std::thread m_thread;
};

DeskPing::DeskPing()
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even on failure, and that too has to be released. m_pinger
    // then stays null, which the other methods test.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        m_error = QStringLiteral("no X display (DISPLAY=%1)")
                      .arg(QString::fromLocal8Bit(qgetenv("DISPLAY")));
        return;
    }
    m_pinger = std::make_unique<Pinger>(c);
}

// Defined here, where Pinger is a complete type and can be deleted.
DeskPing::~DeskPing() = default;

std::optional<std::uint32_t> DeskPing::findWindow(qint64 pid, const QString& title,
                                                  std::chrono::milliseconds wait,
                                                  const std::vector<std::uint32_t>& known) const
{
    return m_pinger ? m_pinger->find(pid, title, wait, known) : std::nullopt;
}

void DeskPing::askToClose(std::uint32_t window)
{
    if (m_pinger)
        m_pinger->askToClose(window);
}

void DeskPing::start(std::uint32_t window, std::chrono::microseconds every)
{
    if (m_pinger)
        m_pinger->start(window, every);
}

DeskPing::Stretch DeskPing::stretch(std::chrono::milliseconds wait)
{
    return m_pinger ? m_pinger->stretch(wait) : Stretch{};
}

void DeskPing::stop()
{
    if (m_pinger)
        m_pinger->stop();
}
