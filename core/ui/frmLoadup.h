// The start-up window: a splash shown whole with the school's name and the version, while the
// set-up runs; the login window when members log in, and the About box, which fade in.
#pragma once

#include <QDialog>
#include <QTimer>
#include <memory>

class CTranslucentForm;
class HyperLink;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class frmLoadup : public QDialog
{
    Q_OBJECT
public:
    explicit frmLoadup(QWidget* parent = nullptr);
    ~frmLoadup() override;

    // Turns the splash into the login window (before it is shown).
    void needlogin();
    // The About box: modal, no progress bar, the link shown; any click or key closes it.
    void showAbout();

    QProgressBar* pb() const { return m_pb; }
    // The user name takes the focus when the login is shown.
    void focusLogin();
    int opacity() const { return m_opacity; }
    int fadeStep() const { return m_fadeStep; }
    bool isLoginMode() const;
    bool isAboutMode() const { return m_about; }

    // Fades the window out and closes it (the end of the post-login set-up).
    void unload();
    // The splash without a login box: the set-up runs now, once. The start-up road calls it as
    // soon as it is back in the event loop; the splash itself never waits for a fade.
    void beginSetup();

    // How long the Login button rests after a wrong user name or password.
    static constexpr int kFailedLoginPauseMs = 1000;
    // One step of a fade in or out.
    static constexpr int kFadeTickMs = 100;

public slots:
    void tfade_Timer();
    void cmdlogin_Click();
    void cmdCancel_Click();

signals:
    void unloaded();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startFade();
    // The start-up splash without a login: shown whole, the set-up starts at its first tick.
    bool startsSetupAtOnce() const;
    void runSetupWithoutLogin();
    void windowClicked();
    void finishUnload();
    void endProgram();

    std::unique_ptr<CTranslucentForm> m_translucent;
    HyperLink* m_link;
    int m_opacity = 255;
    int m_fadeStep = 25;
    bool m_about = false;
    bool m_closingForGood = false; // the fade-out has ended, or Cancel closes at once
    bool m_setupStarted = false;   // the post-login set-up has begun

    QFrame* m_frame;
    QLabel* m_lblProductName;
    QLabel* m_lblVersion;
    QLabel* m_lblPlatform;
    QLabel* m_imgLogo;
    QLabel* m_lbluser;
    QLineEdit* m_txtuser;
    QLabel* m_lblpass;
    QLineEdit* m_txtpass;
    QPushButton* m_cmdlogin;
    QPushButton* m_cmdCancel;
    QProgressBar* m_pb;
    QLabel* m_lblKVURL;
    QTimer m_tfade;
    QTimer m_tlink;
};
