// The document commands' record of the saved state without windows: what counts as changed, a
// file changed on disk since it was opened or saved, what a save writes over another file, and the
// saved file's size as the preview tells it.

#include "base/Error.h"
#include "engine/DataFolder.h"
#include "engine/DocumentCommands.h"
#include "engine/SettingsStore.h"
#include "tests/support/DataFolderCopy.h"
#include "tests/support/FileContents.h"

#include <QFile>
#include <QtTest>

namespace {

const QByteArray withScript = "<modDesc descVersion=\"23\"><author>A</author>"
                              "<extraSourceFiles><sourceFile filename=\"s.lua\"/></extraSourceFiles></modDesc>";
const QByteArray otherMod =
    "<modDesc descVersion=\"21\"><author>B</author><inputBindings><input name=\"x\"/></inputBindings></modDesc>";

// A workspace on its own copy of the shipped data folder, with `opened` open.
struct Opened {
    explicit Opened(const QByteArray& descriptor) : settings(copy.data().settingsFile())
    {
        file = copy.path("mod/modDesc.xml");
        QDir().mkpath(QFileInfo(file).path());
        writeContents(file, descriptor);
        DocumentCommands::fillAtStart(workspace, settings, copy.data());
        DocumentCommands::openDescriptor(workspace, settings, copy.data(), file);
        DocumentCommands::markUnchanged(workspace);
    }

    DataFolderCopy copy;
    SettingsStore settings;
    Workspace workspace;
    QString file;
};

} // namespace

class TstDocumentcommands : public QObject {
    Q_OBJECT

private slots:
    void changedUntilSavedOrSetBack()
    {
        Opened opened(withScript);
        Workspace& workspace = opened.workspace;
        QVERIFY(!DocumentCommands::isChanged(workspace));
        workspace.fields.version.setText("2.0");
        QVERIFY(DocumentCommands::isChanged(workspace));
        workspace.fields.version.setText(QString());
        QVERIFY(!DocumentCommands::isChanged(workspace));
        workspace.fields.powerIsNeeded.setChecked(!workspace.fields.powerIsNeeded.isChecked());
        QVERIFY(DocumentCommands::isChanged(workspace));
        DocumentCommands::saveTo(workspace, opened.copy.path("copy.xml"), Extra::OtherElements::Keep);
        QVERIFY(!DocumentCommands::isChanged(workspace));
    }

    // Size, time or content: any of them tells a change; the stamp of a save is the file's new one.
    void changedOnDisk_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("changed");
        QTest::newRow("nothing") << "none" << false;
        QTest::newRow("other size") << "size" << true;
        QTest::newRow("same size, other content, same time") << "content" << true;
        QTest::newRow("same bytes, other time") << "time" << true;
        QTest::newRow("removed") << "removed" << true;
    }

    void changedOnDisk()
    {
        QFETCH(QString, change);
        QFETCH(bool, changed);
        Opened opened(withScript);
        const QString& file = opened.file;
        QFile handle(file);
        const QDateTime time = QFileInfo(file).lastModified();
        if (change == "size") {
            writeContents(file, withScript + "\n");
        } else if (change == "content") {
            writeContents(file, QByteArray(withScript).replace("<author>A<", "<author>Z<"));
            QVERIFY(handle.open(QIODevice::ReadWrite) && handle.setFileTime(time, QFileDevice::FileModificationTime));
        } else if (change == "time") {
            QVERIFY(handle.open(QIODevice::ReadWrite) &&
                    handle.setFileTime(time.addSecs(-60), QFileDevice::FileModificationTime));
        } else if (change == "removed") {
            QVERIFY(QFile::remove(file));
        }
        handle.close();
        QCOMPARE(DocumentCommands::changedOnDisk(opened.workspace), changed);
        if (change == "removed")
            return;
        DocumentCommands::saveTo(opened.workspace, file, Extra::OtherElements::Keep);
        QVERIFY(!DocumentCommands::changedOnDisk(opened.workspace));
    }

    // Over another existing file the opened descriptor is written as it is: that file's own
    // elements and document element do not come in, and the question counts what the opened one
    // holds beyond the form. A save that removed that from the current file asks no more.
    void savingOverAnotherFileWritesTheOpenedDescriptor()
    {
        Opened opened(withScript);
        Workspace& workspace = opened.workspace;
        const QString other = opened.copy.path("other.xml");
        writeContents(other, otherMod);
        QCOMPARE(DocumentCommands::elementsSaveWouldRemove(workspace), QStringList{"extraSourceFiles"});

        DocumentCommands::saveTo(workspace, other, Extra::OtherElements::Keep);
        const QByteArray saved = contents(other);
        QVERIFY2(saved.contains("<extraSourceFiles>") && saved.contains("descVersion=\"23\""), saved.constData());
        QVERIFY(!saved.contains("inputBindings"));
        QCOMPARE(DocumentCommands::elementsSaveWouldRemove(workspace), QStringList{"extraSourceFiles"});

        DocumentCommands::saveTo(workspace, opened.file, Extra::OtherElements::Remove);
        QVERIFY(!contents(opened.file).contains("extraSourceFiles"));
        QCOMPARE(DocumentCommands::elementsSaveWouldRemove(workspace), QStringList());
        DocumentCommands::saveTo(workspace, opened.file, Extra::OtherElements::Keep);
        QVERIFY(!contents(opened.file).contains("extraSourceFiles"));
    }

    // The functions a file adds to the list stay its items, as read, through the next Open and New,
    // whose documents no longer hold the first file's bytes.
    void functionsReadStayThroughOpenAndNew()
    {
        const auto withFunctions = [](const QByteArray& functions) {
            return "<modDesc descVersion=\"23\"><storeItems><storeItem><functions>" + functions +
                   "</functions></storeItem></storeItems></modDesc>";
        };
        Opened opened(withFunctions("<function>ownFirst</function><function>ownSecond</function>"));
        Workspace& workspace = opened.workspace;
        const QStringList listed = workspace.fields.functions.items().mid(0, workspace.fields.functions.count() - 2);
        const QString other = opened.copy.path("other.xml");
        writeContents(other, withFunctions("<function>ownThird</function><function>OWNFIRST</function>"));
        DocumentCommands::openDescriptor(workspace, opened.settings, opened.copy.data(), other);
        QCOMPARE(workspace.fields.functions.items(), (listed + QStringList{"ownFirst", "ownSecond", "ownThird"}));
        QCOMPARE(workspace.fields.functions.selectedItems(), (QStringList{"ownFirst", "ownThird"}));
        const QString saved = opened.copy.path("saved.xml");
        workspace.fields.functions.select(workspace.fields.functions.count() - 2);
        DocumentCommands::saveTo(workspace, saved, Extra::OtherElements::Keep);
        QVERIFY2(contents(saved).contains("<function>ownSecond</function>"), contents(saved).constData());
        DocumentCommands::newDescriptor(workspace, opened.settings, opened.copy.data());
        QCOMPARE(workspace.fields.functions.items(), (listed + QStringList{"ownFirst", "ownSecond", "ownThird"}));
        QCOMPARE(workspace.fields.functions.itemUtf8(workspace.fields.functions.count() - 1)->toByteArray(),
                 QByteArray("ownThird"));
    }

    // The command-line tool's save takes the target's descriptor to write the form onto.
    void takingTheDocumentOfAFile()
    {
        Opened opened(withScript);
        const QString other = opened.copy.path("other.xml");
        writeContents(other, otherMod);
        DocumentCommands::takeDocumentOf(opened.workspace, other);
        QCOMPARE(DocumentCommands::elementsSaveWouldRemove(opened.workspace), QStringList{"inputBindings"});
        DocumentCommands::takeDocumentOf(opened.workspace, opened.copy.path("missing.xml"));
        QCOMPARE(DocumentCommands::elementsSaveWouldRemove(opened.workspace), QStringList{"inputBindings"});
    }

    // New keeps the template's bytes while the file stays as it was, and reads a template changed
    // or removed while the program runs again, as it did when it read the file each time.
    void newFollowsTheTemplateOnDisk()
    {
        DataFolderCopy copy;
        SettingsStore settings(copy.data().settingsFile());
        Workspace workspace;
        DocumentCommands::fillAtStart(workspace, settings, copy.data());
        QCOMPARE(DocumentCommands::elementsSaveWouldRemove(workspace), QStringList());

        writeContents(
            copy.data().templateDescriptor(),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<modDesc descVersion=\"23\"><inputBindings/></modDesc>");
        DocumentCommands::newDescriptor(workspace, settings, copy.data());
        QCOMPARE(DocumentCommands::elementsSaveWouldRemove(workspace), QStringList{"inputBindings"});

        QVERIFY(QFile::remove(copy.data().templateDescriptor()));
        QVERIFY_THROWS_EXCEPTION(Error, DocumentCommands::newDescriptor(workspace, settings, copy.data()));
    }

    // The preview's size: the bytes Save writes, trailing blanks trimmed, CR LF after each line.
    void savedFileSize_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("ASCII") << QStringList{"<a>", "b"};
        QTest::newRow("umlauts and euro") << QStringList{"Jörg Müller €"};
        QTest::newRow("beyond the BMP") << QStringList{QString::fromUtf8("\xF0\x9D\x84\x9E")};
        QTest::newRow("a lone surrogate") << QStringList{QString(QChar(0xD834)) + "x"};
        QTest::newRow("trailing blanks and tabs") << QStringList{"a \t ", "   ", ""};
    }

    void savedFileSize()
    {
        QFETCH(QStringList, lines);
        QCOMPARE(DocumentCommands::savedFileSize(lines), DocumentCommands::savedFileBytes(lines).size());
    }
};

QTEST_GUILESS_MAIN(TstDocumentcommands)
#include "tst_documentcommands.moc"
