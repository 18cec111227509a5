// cRegistry: the full wrapper of the registry's keys and values on the settings store: existence,
// creation and deletion of keys, typed values, enumeration, and file-class registration.
// Failures raise RunTimeError with the numbers and texts the program reports.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class cRegistry
{
public:
    // Registry data types.
    enum Type : qint32
    {
        String = 1,
        ExpandString = 2,
        Binary = 3,
        DWord = 4,
        DWordBigEndian = 5,
        MultiString = 7,
    };

    // Error numbers.
    static constexpr int ErrKeyOperation = 26001;
    static constexpr int ErrValueWrite = int(0x800469A9u);
    static constexpr int ErrEnumerateSections = int(0x800469AAu);
    static constexpr int ErrBadItemList = int(0x800469ACu);
    static constexpr int ErrClassNotRegistered = int(0x800469ADu);

    bool KeyExists() const;
    bool CreateKey();
    bool DeleteKey();
    bool DeleteValue();

    // Reads ValueKey of SectionKey: Default when it is missing; ValueType becomes the type
    // found. Strings come back as QString (type 2 with its %name% references expanded),
    // numbers as int, anything else as QByteArray.
    QVariant value();
    // Writes ValueKey by ValueType: text for 1 and 2 (stored as 2 when it holds a %name%
    // reference), bytes for 3, a 16- or 32-bit integer for 4 and 5.
    void setValue(const QVariant& vValue);

    bool EnumerateValues(QStringList& sKeyNames, int& iKeyCount);
    bool EnumerateSections(QStringList& sSect, int& iSectCount);

    void CreateEXEAssociation(const QString& sExePath, const QString& sClassName,
                              const QString& sClassDescription, const QString& sAssociation,
                              const QString& sOpenMenuText, bool bSupportPrint,
                              const QString& sPrintMenuText, bool bSupportNew,
                              const QString& sNewMenuText, bool bSupportInstall,
                              const QString& sInstallMenuText, int lDefaultIconIndex);
    // vItems: a QStringList or QVariantList of texts in threes: verb, caption, command line.
    void CreateAdditionalEXEAssociations(const QString& sClassName, const QVariant& vItems);

    qint32 ValueType() const { return m_valueType; }
    void setValueType(qint32 eValueType) { m_valueType = eValueType; }
    quint32 ClassKey() const { return m_classKey; }
    void setClassKey(quint32 eKey) { m_classKey = eKey; }
    QString SectionKey() const { return m_sectionKey; }
    void setSectionKey(const QString& sSectionKey) { m_sectionKey = sSectionKey; }
    QString ValueKey() const { return m_valueKey; }
    void setValueKey(const QString& sValueKey) { m_valueKey = sValueKey; }
    QVariant Default() const { return m_default; }
    void setDefault(const QVariant& vDefault) { m_default = vDefault; }

private:
    QString rootText() const;
    // The settings key of ValueKey in SectionKey.
    QString valuePath() const;
    [[noreturn]] void raise(int number, const QString& description) const;
    // Writes a text as the default value of a key under the classes root, then under
    // HKEY_LOCAL_MACHINE\SOFTWARE\Classes.
    void dualWrite(const QString& sectionKey, const QString& text);
    // As dualWrite, but a failure is logged and passed over.
    void writeLogged(const QString& sectionKey, const QString& text);

    quint32 m_classKey = 0;
    QString m_sectionKey;
    QString m_valueKey;
    qint32 m_valueType = 0;
    QVariant m_default;
};
