// Where the mail password is kept between runs: the desktop's keyring. The program installs
// the desktop one at start-up; until then, and in tests that install none, there is no keyring
// and every read says so.
#pragma once

#include <QString>

namespace Mail {

class Keyring
{
public:
    enum class Read
    {
        Found,
        NotFound,   // the keyring answered and holds no password under the key
        Unavailable // no keyring answered
    };
    virtual ~Keyring() = default;
    virtual Read read(const QString& key, QString& password) = 0;
    // Whether the keyring took the password.
    virtual bool write(const QString& key, const QString& password) = 0;
    virtual void remove(const QString& key) = 0;
};

// The keyring in use (without one installed: none that answers).
Keyring& keyring();
// Installs a keyring (not owned); nullptr returns to none. Returns the previous one.
Keyring* installKeyring(Keyring* keyring);

// The desktop's keyring (Secret Service, KWallet) reached through QtKeychain. Each call blocks
// until its answer, which is awaited on a thread of its own; a keyring that does not answer
// within a few seconds counts as none, and is not asked again while the program runs.
class DesktopKeyring : public Keyring
{
public:
    Read read(const QString& key, QString& password) override;
    bool write(const QString& key, const QString& password) override;
    void remove(const QString& key) override;

private:
    bool m_silent = false;
};

} // namespace Mail
