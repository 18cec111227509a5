// "Select Tessory Scanner": asks one scan server, on a connection of its own, which devices it
// has attached, and writes the one the user picks into the cell it was opened for.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringDecoder>
#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;
class QTcpSocket;

class dlgquerytessory : public QDialog
{
    Q_OBJECT
public:
    // Where the chosen name goes (the clicked cell).
    using Target = std::function<void(const QString& name)>;

    explicit dlgquerytessory(QWidget* owner = nullptr);
    ~dlgquerytessory() override;

    // Queries the server at host:port over the owner and returns when the dialog has closed;
    // OK has written the chosen name into the target by then.
    static void getusb(QWidget* owner, const QString& host, int port, const Target& target,
                       const QString& current);
    // The same as the options dialog's device column asks it: the name chosen, or nothing.
    static std::optional<QString> chooseDevice(QWidget* owner, const QString& host, int port,
                                               const QString& current);

    // Connects and sends the query; getusb then shows the dialog modally.
    void start(const QString& host, int port, const Target& target, const QString& current);

    QString status() const;
    QListWidget* devices() const { return lstdev; }
    QPushButton* okButton() const { return OKButton; }
    QPushButton* cancelButton() const { return CancelButton; }

private:
    void tcp_Connect();
    void tcp_DataArrival();
    void tcp_Error();
    void takeLine(const QString& line);
    void setbuttons();
    void OKButton_Click();

    QListWidget* lstdev;
    QLabel* lblDevice;
    QLabel* lblStatus;
    QTcpSocket* tcp;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    QString m_host;
    int m_port = 0;
    Target m_target;
    QString m_current;
    QString m_carry;
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    int m_count = 0;
    bool m_loaded = false;
};
