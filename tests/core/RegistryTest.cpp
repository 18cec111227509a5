// The registry of the program on the settings store: one-value reads and writes, the typed
// key and value wrapper with its numbered errors, and the desktop's file-type registration.
#include "core/Registry.h"

#include "core/RoutinesFileTypes.h"
#include "core/RunTimeError.h"
#include "core/SettingsStore.h"
#include "core/cRegistry.h"
#include "tests/support/DiskFull.h"
#include "tests/support/SchemaTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <sys/stat.h>

using Registry::HKeyClassesRoot;
using Registry::HKeyLocalMachine;

namespace {
// Checks the registry calls on top of a settings file in the test's home folder. The plain
// functions read and write one text and fall back to a default, while cRegistry is first told
// root, section, value name and type, then acts on them and raises numbered RunTimeErrors. What
// one side writes is often read back through the other, or through QSettings directly, to check
// the stored form. The last tests cover the desktop's file-type files and how the settings file is
// replaced on disk.
const QString kKey = QStringLiteral("Software\\Corvessa\\Talvora");

// A key's default value.
struct Entry
{
    QString key;
    QString value;
};

// The error a call raises; fails the test when it raises none.
RunTimeError raisedBy(const std::function<void()>& call)
{
    // Catches RunTimeError alone; another exception type passes on and fails the test by itself.
    try {
        call();
    } catch (const RunTimeError& e) {
        return e;
    }
    // ADD_FAILURE and not FAIL, because the function must return a value. The error with number 0
    // lets the caller run on.
    ADD_FAILURE() << "no error was raised";
    return RunTimeError(0, {});
}
} // namespace

// Gives each test its own settings, so that keys written by one are not seen by another.
class RegistryTest : public TalvoraTest
{
protected:
    void SetUp() override
    {
        TalvoraTest::SetUp();
        // Keeps the user's own settings out of reach as well: without TALVORA_HOME the program
        // writes below this folder, as a later test shows.
        SchemaTest::isolateSettings(homeFile("config"));
    }

    // Sets up a wrapper without creating the key, so KeyExists() can still be false afterwards.
    // The value type is left to the caller and must be set before setValue(), which depends on it.
    cRegistry at(quint32 root, const QString& section, const QString& valueKey = {})
    {
        cRegistry reg;
        reg.setClassKey(root);
        reg.setSectionKey(section);
        reg.setValueKey(valueKey);
        return reg;
    }
};

TEST_F(RegistryTest, GetregstringReadsStringsAndOtherwiseGivesTheDefault)
{
    // Nothing is stored yet, so the default comes back. An empty text stored further down is a
    // value and is returned as such.
    EXPECT_EQ(Registry::getregstring(HKeyLocalMachine, kKey, "DB Location", "dflt"), "dflt");
    Registry::saveregstring(HKeyLocalMachine, kKey, "DB Location", "/srv/school/data.kvd");
    EXPECT_EQ(Registry::getregstring(HKeyLocalMachine, kKey, "DB Location", "dflt"),
              "/srv/school/data.kvd");
    // Roots are kept apart, and the key path names the key.
    EXPECT_EQ(Registry::getregstring(HKeyClassesRoot, kKey, "DB Location", "dflt"), "dflt");
    EXPECT_EQ(Registry::getregstring(HKeyLocalMachine, "Software\\Corvessa", "DB Location", "d"),
              "d");

    Registry::saveregstring(HKeyLocalMachine, kKey, "Empty", "");
    EXPECT_EQ(Registry::getregstring(HKeyLocalMachine, kKey, "Empty", "dflt"), "");
    // The text is cut at the NUL when read back, so "after" is lost.
    Registry::saveregstring(HKeyLocalMachine, kKey, "Nul", QString("before") + QChar(0) + "after");
    EXPECT_EQ(Registry::getregstring(HKeyLocalMachine, kKey, "Nul", "dflt"), "before");

    cRegistry reg = at(HKeyLocalMachine, kKey, "Expandable");
    reg.setValueType(cRegistry::ExpandString);
    reg.setValue("%HOME%\\data.kvd");
    // The value exists, but its type is ExpandString; getregstring accepts plain strings and gives
    // the default for other types such as this one.
    EXPECT_EQ(Registry::getregstring(HKeyLocalMachine, kKey, "Expandable", "dflt"), "dflt");

    // Written to the home folder's settings file, under the key path.
    QSettings settings(homeFile("Talvora.conf"), QSettings::IniFormat);
    // In the file the root's name comes first and the backslashes of the key path become group
    // separators.
    EXPECT_EQ(settings.value("HKEY_LOCAL_MACHINE/Software/Corvessa/Talvora/DB Location"),
              "/srv/school/data.kvd");
}

// Without a home folder of its own the program keeps the user's settings file.
TEST_F(RegistryTest, WithoutANamedHomeFolderTheSettingsAreTheUsers)
{
    // The base folder now comes from the settings path set in SetUp, and the file lies under the
    // company's folder there. The check at the end makes sure no second file appears in the home
    // folder.
    qunsetenv("TALVORA_HOME");
    Registry::saveregstring(HKeyLocalMachine, kKey, "DB Location", "/srv/school/data.kvd");
    QSettings settings(homeFile("config/Corvessa/Talvora.conf"), QSettings::IniFormat);
    EXPECT_EQ(settings.value("HKEY_LOCAL_MACHINE/Software/Corvessa/Talvora/DB Location"),
              "/srv/school/data.kvd");
    EXPECT_FALSE(QFile::exists(homeFile("Talvora.conf")));
}

TEST_F(RegistryTest, TextsWithAReferenceAreStoredExpandable)
{
    // Defined for the first row, whose reference %TALVORA_REG_TEST% is to be replaced by /opt/t on
    // reading.
    qputenv("TALVORA_REG_TEST", "/opt/t");
    struct Case
    {
        QString text;
        qint32 storedType;
        QString readBack;
    };
    // A name between two percent signs makes the text expandable, whether or not the variable
    // exists. One sign, as in "50%", or two with nothing between them, as in "100%% sure", leave
    // it a plain string.
    const Case cases[] = {
        {"%TALVORA_REG_TEST%/data.kvd", cRegistry::ExpandString, "/opt/t/data.kvd"},
        {"a%b%", cRegistry::ExpandString, "a%b%"}, // an unknown name stays as written
        {"50%", cRegistry::String, "50%"},
        {"100%% sure", cRegistry::String, "100%% sure"},
        {"plain", cRegistry::String, "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        cRegistry reg = at(HKeyLocalMachine, kKey, "Text");
        reg.setValueType(cRegistry::String);
        reg.setValue(c.text);
        // Set to 0 so that the type compared below must come from the read and not from the setter
        // two lines up.
        reg.setValueType(0);
        EXPECT_EQ(reg.value(), c.readBack);
        EXPECT_EQ(reg.ValueType(), c.storedType);
    }
}

TEST_F(RegistryTest, ValuesKeepTheirTypes)
{
    cRegistry reg = at(HKeyLocalMachine, "Software\\Test", "Number");
    // The default is what value() returns while nothing is stored under the name; no error is
    // raised.
    reg.setDefault("missing");
    EXPECT_EQ(reg.value(), "missing");

    reg.setValueType(cRegistry::DWordBigEndian);
    // 258 is 0x0102, two different bytes, so a mix-up of byte order would show: swapped over 32
    // bits it would read 33619968. The number comes back as 258 and its stored type is plain
    // DWord.
    reg.setValue(qint16(258));
    reg.setValueType(0);
    EXPECT_EQ(reg.value(), 258);
    EXPECT_EQ(reg.ValueType(), cRegistry::DWord);

    // Only 16- and 32-bit whole numbers are written as numbers; others pass silently.
    reg.setValueType(cRegistry::DWord);
    // 1 shifted by 40 needs 41 bits, and "12" is a text. Both are ignored without an error, so the
    // 258 stored before is still there.
    reg.setValue(qint64(1) << 40);
    reg.setValue(QString("12"));
    EXPECT_EQ(reg.value(), 258);

    reg.setValueKey("Bytes");
    reg.setValueType(cRegistry::Binary);
    // The length is given because the second byte is zero; without it the array would end after
    // one byte.
    reg.setValue(QByteArray("\x01\x00\xff", 3));
    reg.setValueType(0);
    EXPECT_EQ(reg.value(), QByteArray("\x01\x00\xff", 3));
    EXPECT_EQ(reg.ValueType(), cRegistry::Binary);

    // The default value of a key is the value with the empty name.
    reg.setValueKey("");
    reg.setValueType(cRegistry::String);
    reg.setValue("default text");
    EXPECT_EQ(Registry::getregstring(HKeyLocalMachine, "Software\\Test", "", "d"), "default text");
}

TEST_F(RegistryTest, FailedWritesRaiseTheirNumbersAndTexts)
{
    cRegistry reg = at(HKeyLocalMachine, "Software\\Test", "v");
    // A binary value takes a byte array. A text is refused with the key error, not with the write
    // error.
    reg.setValueType(cRegistry::Binary);
    RunTimeError e = raisedBy([&] { reg.setValue("not bytes"); });
    EXPECT_EQ(e.number(), cRegistry::ErrKeyOperation);
    // The source starts with the running program's base name, so it is computed and not written
    // out; the test program has its own name.
    EXPECT_EQ(e.source(),
              QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + ".cRegistry");

    // Multi-string values cannot be written, which raises the write error. Its text names root,
    // section, value name and the value itself.
    reg.setValueType(cRegistry::MultiString);
    e = raisedBy([&] { reg.setValue("x"); });
    EXPECT_EQ(e.number(), cRegistry::ErrValueWrite);
    // The root is printed as a signed 32-bit number: 0x80000002 is 2147483650, and minus
    // 4294967296 that gives -2147483646.
    EXPECT_EQ(e.description(), "Failed to set registry value Key: '-2147483646',Section: "
                               "'Software\\Test',Key: 'v' to value: 'x'");

    // Without a root the key cannot be opened, so the number is the key error, though the text is
    // the same as for a failed write. CreateKey fails with the same number and a text of its own.
    cRegistry noRoot = at(0, "Software\\Test", "v");
    noRoot.setValueType(cRegistry::String);
    e = raisedBy([&] { noRoot.setValue("x"); });
    EXPECT_EQ(e.number(), cRegistry::ErrKeyOperation);
    EXPECT_EQ(e.description(), "Failed to set registry value Key: '0',Section: "
                               "'Software\\Test',Key: 'v' to value: 'x'");
    e = raisedBy([&] { noRoot.CreateKey(); });
    EXPECT_EQ(e.number(), cRegistry::ErrKeyOperation);
    EXPECT_EQ(e.description(), "Failed to create registry Key: 'Software\\Test");
}

TEST_F(RegistryTest, AStoreThatCannotBeWrittenFailsTheWrite)
{
    // The settings file's place is taken by a folder.
    ASSERT_TRUE(QDir().mkpath(homeFile("Talvora.conf")));
    // The two ways to write differ on failure: this one returns as usual, while setValue() raises
    // the write error, so only cRegistry tells its caller.
    Registry::saveregstring(HKeyLocalMachine, kKey, "DB Location", "/x"); // logged, not raised
    cRegistry reg = at(HKeyLocalMachine, kKey, "v");
    reg.setValueType(cRegistry::String);
    EXPECT_EQ(raisedBy([&] { reg.setValue("x"); }).number(), cRegistry::ErrValueWrite);
}

TEST_F(RegistryTest, KeysAreCreatedEnumeratedAndDeleted)
{
    // CreateKey makes a key that holds no value, so an empty key must leave its own trace in the
    // store to be found again.
    cRegistry reg = at(Registry::HKeyCurrentUser, "Software\\Test\\Empty");
    EXPECT_FALSE(reg.KeyExists());
    EXPECT_TRUE(reg.CreateKey());
    EXPECT_TRUE(reg.KeyExists());

    // Starting with a stale name and a count of -1 shows that both outputs are overwritten and not
    // added to.
    QStringList names{"stale"};
    int count = -1;
    EXPECT_TRUE(reg.EnumerateValues(names, count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(names.isEmpty());

    cRegistry values = at(Registry::HKeyCurrentUser, "Software\\Test\\Values", "b");
    values.setValueType(cRegistry::String);
    values.setValue("2");
    // A slash separates groups in QSettings, so this name has to be stored in an escaped form. It
    // must come back as one value "a/c", not as a section "a".
    values.setValueKey("a/c");
    values.setValue("1");
    values.setValueKey("");
    values.setValue("default");
    EXPECT_TRUE(values.EnumerateValues(names, count));
    EXPECT_EQ(count, 3);
    // Compared as a set, because the order of values is not part of the promise. The empty name is
    // the key's default value and counts as one of the three.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()), (QSet<QString>{"", "a/c", "b"}));

    cRegistry parent = at(Registry::HKeyCurrentUser, "Software\\Test");
    EXPECT_TRUE(parent.EnumerateSections(names, count));
    EXPECT_EQ(count, 2);
    // Compared as a list, so here the order counts. Only direct subkeys are named.
    EXPECT_EQ(names, (QStringList{"Empty", "Values"}));
    cRegistry missing = at(Registry::HKeyCurrentUser, "Software\\Nothing");
    // Enumerating a missing key succeeds with a count of 0. Use KeyExists() to tell it from an
    // empty one; DeleteValue() on it raises an error, as the end of this test shows.
    EXPECT_TRUE(missing.EnumerateSections(names, count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(missing.EnumerateValues(names, count));
    EXPECT_EQ(count, 0);

    // A key with subkeys stays; a missing key cannot be deleted.
    RunTimeError e = raisedBy([&] { parent.DeleteKey(); });
    EXPECT_EQ(e.number(), cRegistry::ErrKeyOperation);
    // The current user's root 0x80000001 prints as -2147483647, one less than the local machine's.
    EXPECT_EQ(e.description(), "Failed to delete registry Key: '-2147483647',Section: "
                               "'Software\\Test");
    EXPECT_TRUE(reg.DeleteKey());
    EXPECT_FALSE(reg.KeyExists());
    EXPECT_EQ(raisedBy([&] { reg.DeleteKey(); }).number(), cRegistry::ErrKeyOperation);

    // Values: the last one goes, the key stays.
    values.setValueKey("b");
    EXPECT_TRUE(values.DeleteValue());
    // The value was removed a line earlier, so the key opens but the name is not found. The text
    // therefore includes the value name.
    e = raisedBy([&] { values.DeleteValue(); });
    EXPECT_EQ(e.description(), "Failed to delete registry Key: '-2147483647',Section: "
                               "'Software\\Test\\Values',Key: 'b");
    values.setValueKey("a/c");
    EXPECT_TRUE(values.DeleteValue());
    values.setValueKey("");
    EXPECT_TRUE(values.DeleteValue());
    EXPECT_TRUE(values.KeyExists());
    EXPECT_TRUE(values.EnumerateValues(names, count));
    EXPECT_EQ(count, 0);
    // Here the key itself is missing, and the error already comes from opening it, hence the other
    // text without a value name.
    e = raisedBy([&] { missing.DeleteValue(); });
    EXPECT_EQ(e.description(), "Failed to open key '-2147483647',Section: 'Software\\Nothing' "
                               "for delete access");
}

TEST_F(RegistryTest, AnAssociationIsWrittenUnderBothClassRoots)
{
    cRegistry reg;
    // The blanks around the path are trimmed, and "kve" gets its dot when the key is written. The
    // false flags hold back the further verbs even though captions for two of them are given. The
    // final 2 is the icon's index and ends up after the comma in DefaultIcon.
    reg.CreateEXEAssociation("  /opt/Talvora/Talvora  ", "Talvora.ExportFile", "Talvora", "kve",
                             "&Open", false, "&Print", false, "&New", false, "", 2);
    reg.CreateAdditionalEXEAssociations(
        "Talvora.ExportFile",
        QStringList{"Talvora", "Import into Talvora", "/opt/Talvora/Talvora \"%1\""});
    // The association calls move the wrapper's own root and section. It ends on the last key
    // written, so a caller that goes on using it must set both again.
    EXPECT_EQ(reg.ClassKey(), HKeyLocalMachine);
    EXPECT_EQ(reg.SectionKey(), "Talvora.ExportFile\\shell\\Talvora\\command");

    const Entry entries[] = {
        {".kve", "Talvora.ExportFile"},
        {"Talvora.ExportFile", "Talvora"},
        {"Talvora.ExportFile\\shell\\open", "&Open"},
        {"Talvora.ExportFile\\shell\\open\\command", "\"/opt/Talvora/Talvora\" \"%1\""},
        {"Talvora.ExportFile\\DefaultIcon", "\"/opt/Talvora/Talvora\",2"},
        {"Talvora.ExportFile\\shell\\Talvora", "Import into Talvora"},
        {"Talvora.ExportFile\\shell\\Talvora\\command", "/opt/Talvora/Talvora \"%1\""},
    };
    // Each entry is read twice, under the classes root and under SOFTWARE\Classes of the local
    // machine. The store does not link the two, so both must have been written.
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.key.toStdString());
        EXPECT_EQ(Registry::getregstring(HKeyClassesRoot, entry.key, "", "-"), entry.value);
        EXPECT_EQ(
            Registry::getregstring(HKeyLocalMachine, "SOFTWARE\\Classes\\" + entry.key, "", "-"),
            entry.value);
    }
    // The "-" default is what a key that was not written gives: the flag for printing was false.
    EXPECT_EQ(Registry::getregstring(HKeyClassesRoot, "Talvora.ExportFile\\shell\\print", "", "-"),
              "-");
}

TEST_F(RegistryTest, AssociationVerbsAndQuoting)
{
    struct Case
    {
        QString path;
        QString command;
    };
    // All three spellings, quoted, with an opening quote only, and bare, must give one well-formed
    // quoted path followed by "%1".
    const Case cases[] = {
        {"\"C:\\Talvora\\Talvora.exe\"", "\"C:\\Talvora\\Talvora.exe\" \"%1\""},
        {"\"C:\\Talvora\\Talvora.exe", "\"C:\\Talvora\\Talvora.exe\" \"%1\""},
        {"/usr/bin/talvora", "\"/usr/bin/talvora\" \"%1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        cRegistry reg;
        // Each round overwrites the same class T.File, so the checks after the loop see the last
        // path, /usr/bin/talvora. Empty captions get the built-in ones, and the flags set to true
        // add the print, install and new verbs.
        reg.CreateEXEAssociation(c.path, "T.File", "T", "tfl", "", true, "", true, "", true, "",
                                 -1);
        EXPECT_EQ(Registry::getregstring(HKeyClassesRoot, "T.File\\shell\\open\\command", "", "-"),
                  c.command);
    }
    const QString exe = "\"/usr/bin/talvora\"";
    // The install caption is built with the extension, "&Install tfl". The index -1 means no icon,
    // so DefaultIcon is not written and the default "-" comes back.
    const Entry verbs[] = {
        {"T.File\\shell\\open", "&Open"},
        {"T.File\\shell\\print", "&Print"},
        {"T.File\\shell\\print\\command", exe + " /p \"%1\""},
        {"T.File\\shell\\add", "&Install tfl"},
        {"T.File\\shell\\add\\command", exe + " /a \"%1\""},
        {"T.File\\shell\\new", "&New"},
        {"T.File\\shell\\new\\command", exe + " /n \"%1\""},
        {"T.File\\DefaultIcon", "-"},
    };
    for (const Entry& verb : verbs) {
        SCOPED_TRACE(verb.key.toStdString());
        EXPECT_EQ(Registry::getregstring(HKeyClassesRoot, verb.key, "", "-"), verb.value);
    }
}

TEST_F(RegistryTest, AdditionalAssociationsNeedAClassAndWholeTriples)
{
    cRegistry reg;
    RunTimeError e = raisedBy([&] {
        // Four items are one triple and one left over. The class T.File does not exist either, but
        // the bad-list error comes first, so the shape of the list is checked before the class.
        reg.CreateAdditionalEXEAssociations("T.File", QStringList{"a", "b", "c", "d"});
    });
    EXPECT_EQ(e.number(), cRegistry::ErrBadItemList);
    EXPECT_EQ(e.description(), "Invalid parameter list passed to "
                               "CreateAdditionalEXEAssociations - expected Name/Text/Command");
    // A single text is not a list of triples and fails in the same way.
    EXPECT_EQ(
        raisedBy([&] { reg.CreateAdditionalEXEAssociations("T.File", QString("a")); }).number(),
        cRegistry::ErrBadItemList);

    e = raisedBy([&] {
        // The list is whole now, so the missing class is what fails. The check after it makes sure
        // that no key was written before the error.
        reg.CreateAdditionalEXEAssociations("T.File", QStringList{"a", "b", "c"});
    });
    EXPECT_EQ(e.number(), cRegistry::ErrClassNotRegistered);
    EXPECT_EQ(e.description(),
              "Error - attempt to create additional associations before class defined.");
    EXPECT_EQ(Registry::getregstring(HKeyClassesRoot, "T.File\\shell\\a", "", "-"), "-");
}

TEST_F(RegistryTest, RegisterfiletypesWritesTheDesktopFilesOnlyWhenMissing)
{
    // Both variables are kept to be put back at the end, as the rest of the test program shares
    // them.
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    const QByteArray path = qgetenv("PATH");
    qputenv("XDG_DATA_HOME", homeFile("share").toUtf8());
    // Without the desktop's cache tools nothing runs behind the test's back.
    qputenv("PATH", homeFile("no-tools").toUtf8());
    Routines::registerfiletypes();

    QFile mime(homeFile("share/mime/packages/corvessa-talvora.xml"));
    ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
    const QString mimeText = QString::fromUtf8(mime.readAll());
    EXPECT_TRUE(mimeText.contains("<mime-type type=\"application/x-talvora-export\">"));
    EXPECT_TRUE(mimeText.contains("<glob pattern=\"*.kve\"/>"));

    QFile desktop(homeFile("share/applications/corvessa-talvora.desktop"));
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(desktop.readAll());
    // Each backslash in the path becomes four: it is doubled once for the quoted Exec argument and
    // once more for the text value in the desktop file. A path without backslashes stays as it is.
    const QString exec =
        "Exec=\"" + QCoreApplication::applicationFilePath().replace("\\", "\\\\\\\\") + "\" %f";
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("MimeType=application/x-talvora-export;\n"));
    EXPECT_TRUE(entry.contains(exec + "\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("[Desktop Action Talvora]\nName=Import into Talvora\n"));
    // Closed so that the same QFile can be opened again for writing.
    desktop.close();

    // A user's own edit survives the next start.
    ASSERT_TRUE(desktop.open(QIODevice::WriteOnly | QIODevice::Truncate));
    desktop.write("[Desktop Entry]\nName=Mine\n");
    desktop.close();
    // The file exists now, so the second call must leave it alone, even though its content is not
    // what the program would write.
    Routines::registerfiletypes();
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    EXPECT_EQ(desktop.readAll(), "[Desktop Entry]\nName=Mine\n");
    qputenv("XDG_DATA_HOME", previous);
    qputenv("PATH", path);
}

// A disk too full for the new settings file (no file may grow past 512 bytes): the old file
// keeps its bytes, whichever call wrote, and the user is told once; with space again the write
// goes through.
TEST_F(RegistryTest, AWriteThatCannotBeWrittenWholeLeavesTheOldFileAsItWas)
{
    Registry::saveregstring(HKeyLocalMachine, kKey, "DB Location", "/school/data.kvd");
    // Settings longer than the disk has room for; a small lock file beside them still fits.
    Registry::saveregstring(HKeyLocalMachine, kKey, "Notes", QString(2000, QLatin1Char('n')));
    // The stored notes are 2000 characters long, so any complete rewrite of the settings is well
    // over the 512-byte limit set below.
    const QString file = homeFile("Talvora.conf");
    QFile before(file);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();
    // Makes sure the location is really in the saved bytes; comparing an empty or wrong file with
    // itself would prove nothing.
    ASSERT_TRUE(bytes.contains("/school/data.kvd"));
    {
        // The limit ends with this block, so the later reads and the final write run without it.
        const DiskFull full(512);
        // Three ways to write meet the same full disk: this one says nothing to its caller,
        // setValue() raises the write error, and SettingsStore::write() returns false.
        Registry::saveregstring(HKeyLocalMachine, kKey, "DB Location", "/elsewhere/data.kvd");
        cRegistry reg = at(HKeyLocalMachine, kKey, "Mail");
        reg.setValueType(cRegistry::String);
        EXPECT_EQ(raisedBy([&] { reg.setValue("x"); }).number(), cRegistry::ErrValueWrite);
        EXPECT_FALSE(SettingsStore::write([](QSettings& s) { s.setValue("Mail/Server", "x"); }));
    }
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
    // The filter matches any file name containing Talvora.conf, so a partly written copy or a lock
    // file left beside it would raise the count.
    EXPECT_EQ(QDir(homePath()).entryList(QDir::Files).filter("Talvora.conf").size(), 1);
    // Three writes failed, but the user sees one message, and it names the file in question.
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_TRUE(dialogs().messages()[0].text.contains(QDir::toNativeSeparators(file)));
    // The failed value must not linger in memory either: a read after the failure still gives the
    // stored location.
    EXPECT_EQ(Registry::getregstring(HKeyLocalMachine, kKey, "DB Location", {}),
              "/school/data.kvd");

    Registry::saveregstring(HKeyLocalMachine, kKey, "DB Location", "/elsewhere/data.kvd");
    EXPECT_EQ(Registry::getregstring(HKeyLocalMachine, kKey, "DB Location", {}),
              "/elsewhere/data.kvd");
    // The successful write adds no message, so the count stays at one.
    EXPECT_EQ(dialogs().messages().size(), 1);
}

// A value written again as it is stored leaves the file alone: no new file is made and flushed,
// as the start's remembered location was at every start. A changed value is written.
TEST_F(RegistryTest, AValueWrittenAgainAsStoredLeavesTheFileAlone)
{
    const QString file = homeFile("Talvora.conf");
    // A whole new file put in place of the old one has another inode, so an unchanged number means
    // that the file was not replaced. 0 stands for a file that cannot be examined.
    const auto inode = [&] {
        struct stat st
        {
        };
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    Registry::saveregstring(HKeyLocalMachine, kKey, "DB Location", "/school/data.kvd");
    const ino_t first = inode();
    // Without this check, two failed lookups would both give 0 and pass as an untouched file.
    ASSERT_NE(first, ino_t(0));
    Registry::saveregstring(HKeyLocalMachine, kKey, "DB Location", "/school/data.kvd");
    EXPECT_EQ(inode(), first);
    EXPECT_EQ(QDir(homePath()).entryList(QDir::Files).filter("Talvora.conf").size(), 1);

    Registry::saveregstring(HKeyLocalMachine, kKey, "DB Location", "/elsewhere/data.kvd");
    // The old file still exists while its successor is written, so the two cannot share a number.
    // A write in place would keep the inode and fail here.
    EXPECT_NE(inode(), first);
    EXPECT_EQ(Registry::getregstring(HKeyLocalMachine, kKey, "DB Location", {}),
              "/elsewhere/data.kvd");
    EXPECT_TRUE(dialogs().messages().isEmpty());
}
