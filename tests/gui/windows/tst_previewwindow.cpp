/*
 * Tests the preview window: the status bar texts it computes when shown, its fixed design, its
 * layout under resizing and its handling of a failing file name lookup. A small fixture owns the
 * window and what it depends on. A test sets the language texts, the file name and the editor
 * lines, shows the window, then compares the two status panels with values counted by hand. That
 * order matters, because the panels are expected to reflect what was in place at the moment of
 * showing. The size expected is that of the saved file in UTF-8 bytes with two bytes per line
 * break, not the number of characters in the editor.
 */
#include "base/Error.h"
#include "engine/DocumentCommands.h"
#include "tests/support/FakeDialogs.h"
#include "widgets/TAdvMemo.h"
#include "widgets/XmlHighlighter.h"
#include "windows/PreviewWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

// Lets the enum travel through addColumn, newRow and QFETCH, which store values by meta type. It
// has to stand at global scope, ahead of the first use as a column type.
Q_DECLARE_METATYPE(TextLines::Utf8Lines::Form)

namespace {

// A preview window over a plain stand-in for the main window, as the program creates it.
struct Preview {
    // The members above the form must stay declared before it: the form is given a pointer to the
    // main window, a callback reading the file name and a reference to the dialogs. Destruction
    // runs in reverse, so the form goes first.
    QWidget mainWindow;
    QString currentFileName;
    FakeDialogs dialogs;
    // The callback captures this and reads the name when it is called, so a test can change
    // currentFileName after construction and the next show sees it. For the same reason a Preview
    // must stay where it was built, since a copy's callback would read the original.
    TForm3 form{&mainWindow, [this] { return currentFileName; }, dialogs};

    // Sets the four texts that depend on the language. The prefixes carry their own trailing
    // blank, as the value is put straight behind them.
    void setGerman()
    {
        form.Button1->setText("Schließen");
        form.LocationPrefix = "Speicherort: ";
        form.SizePrefix = "Dateigröße: ";
        form.NoFileText = "<kein>";
    }
    void setEnglish()
    {
        form.Button1->setText("Close");
        form.LocationPrefix = "File Location: ";
        form.SizePrefix = "File Size: ";
        form.NoFileText = "<none>";
    }
    // What the Preview command does once the texts and the descriptor are in place.
    void open()
    {
        // The main window is already disabled when the form appears, so a form that were its child
        // would come up disabled too.
        mainWindow.setEnabled(false);
        form.showCentred();
    }
};

// Builds one line of x per given length. One x is one byte in UTF-8, so the saved size is the sum
// of the lengths plus two per line: 10 + 20 + 30 + 3 * 2 = 66.
QStringList linesOf(std::initializer_list<int> lengths)
{
    QStringList lines;
    for (int length : lengths)
        lines << QString(length, QLatin1Char('x'));
    return lines;
}

} // namespace

class TstPreviewwindow : public QObject {
    Q_OBJECT

private slots:
    void statusTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("currentFileName");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("size");

        const QStringList threeLines = linesOf({10, 20, 30});
        QTest::newRow("German, no file: <kein>, lines of 10, 20 and 30 are 66")
            << "Deutsch"
            << "" << threeLines << "Speicherort: <kein>"
            << "Dateigröße: 66 byte";
        QTest::newRow("English, no file: <none>") << "English"
                                                  << "" << threeLines << "File Location: <none>"
                                                  << "File Size: 66 byte";
        QTest::newRow("German, opened file: its full path as held")
            << "Deutsch"
            << "/home/jörg/LS15 mods/modDesc.xml" << threeLines << "Speicherort: /home/jörg/LS15 mods/modDesc.xml"
            << "Dateigröße: 66 byte";
        QTest::newRow("English, opened file")
            << "English"
            << "C:\\Mods\\modDesc.xml" << threeLines << "File Location: C:\\Mods\\modDesc.xml"
            << "File Size: 66 byte";
        // The tags take 17 bytes, the blank 1, Jörg 5 and Müller 7, which makes 30, and the line
        // break adds 2. Counting characters would give 30 in total.
        QTest::newRow("an umlaut takes two bytes in UTF-8")
            << "Deutsch"
            << "" << QStringList{"<author>Jörg Müller</author>"} << "Speicherort: <kein>"
            << "Dateigröße: 32 byte";
        // In a QString this character is a surrogate pair of length 2, so a size taken from the
        // string length would be 4 instead of 4 + 2 = 6.
        QTest::newRow("a character beyond the BMP takes four bytes")
            << "English"
            << "" << QStringList{"\U0001D11E"} << "File Location: <none>"
            << "File Size: 6 byte";
        // After trimming, 4 bytes of the tag and 3 of the euro sign remain; two line breaks bring
        // it to 11.
        QTest::newRow("trailing blanks do not count, as Save trims them")
            << "English"
            << "" << QStringList{"<a/>  \t", "€ "} << "File Location: <none>"
            << "File Size: 11 byte";
        QTest::newRow("empty lines count their line breaks") << "English"
                                                             << "" << QStringList{"", "", ""} << "File Location: <none>"
                                                             << "File Size: 6 byte";
        QTest::newRow("large size has no digit grouping") << "Deutsch"
                                                          << "" << linesOf({10000}) << "Speicherort: <kein>"
                                                          << "Dateigröße: 10002 byte";
        // The empty language matches neither branch of the test, so the prefixes keep their empty
        // initial values and nothing stands before the file name or the number.
        QTest::newRow("no language texts yet: the file name alone and the bare number")
            << ""
            << "/mods/modDesc.xml" << threeLines << "/mods/modDesc.xml"
            << "66 byte";
    }

    void statusTexts()
    {
        QFETCH(QString, language);
        QFETCH(QString, currentFileName);
        QFETCH(QStringList, lines);
        QFETCH(QString, location);
        QFETCH(QString, size);

        Preview preview;
        if (language == "Deutsch")
            preview.setGerman();
        else if (language == "English")
            preview.setEnglish();
        preview.currentFileName = currentFileName;
        preview.form.AdvMemo1->setLines(lines);
        preview.open();

        QCOMPARE(preview.form.locationPanel->text(), location);
        QCOMPARE(preview.form.sizePanel->text(), size);
        // The size panel's 150 pixels hold its whole text.
        const QLabel* sizePanel = preview.form.sizePanel;
        QVERIFY2(sizePanel->sizeHint().width() <= sizePanel->width(),
                 qPrintable(QString::number(sizePanel->sizeHint().width())));
    }

    // Lines given as the writer gives them, one UTF-8 text: the size is that of the bytes Save
    // writes from them, also where the editor breaks a line that Save keeps whole.
    void sizeOfLinesGivenAsUtf8_data()
    {
        using Form = TextLines::Utf8Lines::Form;
        QTest::addColumn<QByteArray>("utf8");
        QTest::addColumn<Form>("form");
        // The number of lines the editor is expected to hold, kept apart from the size because the
        // two can split the same text differently.
        QTest::addColumn<int>("shownLines");
        QTest::addColumn<QString>("size");

        QTest::newRow("in the saved form: its own bytes")
            << QByteArray("<a>J\xc3\xb6rg</a>\r\n<b/>\r\n") << Form::TrimmedCrLf << 2 << "Dateigröße: 20 byte";
        // U+2029 takes three bytes and stays in the file: 1 + 3 + 1 + 2 = 7. Counted from the
        // editor's two lines it would be 3 + 3 = 6. The literal is split before the b because b is
        // a hex digit and would otherwise be read as part of the escape.
        QTest::newRow("a paragraph separator breaks the line in the editor, not in the file")
            << QByteArray("a\xe2\x80\xa9"
                          "b\r\n")
            << Form::TrimmedCrLf << 2 << "Dateigröße: 7 byte";
        // The last line has no line break of its own, yet it counts with one: 4 + 2 for the first
        // line and 3 + 2 for the second.
        QTest::newRow("not known to be trimmed: counted as Save trims and ends its lines")
            << QByteArray("<a/>  \t\n\xe2\x82\xac ") << Form::Unknown << 2 << "Dateigröße: 11 byte";
        // Each CR ends a line and counts as two bytes, so the sum is 3 + 3. The final CR does not
        // open a third line.
        QTest::newRow("not known to be trimmed, ended by CR alone")
            << QByteArray("x\ry\r") << Form::Unknown << 2 << "Dateigröße: 6 byte";
    }

    void sizeOfLinesGivenAsUtf8()
    {
        QFETCH(QByteArray, utf8);
        QFETCH(TextLines::Utf8Lines::Form, form);
        QFETCH(int, shownLines);
        QFETCH(QString, size);

        Preview preview;
        preview.setGerman();
        const TextLines::Utf8Lines lines(utf8, form);
        preview.form.AdvMemo1->setLines(lines);
        preview.open();

        QCOMPARE(preview.form.AdvMemo1->Lines().size(), shownLines);
        QCOMPARE(preview.form.sizePanel->text(), size);
        // Ties the hand-counted size to the bytes the save code produces from the same lines, so
        // the test fails if the panel and the writer drift apart.
        QCOMPARE(preview.form.sizePanel->text(),
                 QStringLiteral("Dateigröße: %1 byte").arg(DocumentCommands::savedFileBytes(lines).size()));

        // Lines given one by one afterwards are counted as they are, not as the UTF-8 text was.
        preview.form.Button1Click();
        preview.form.AdvMemo1->setLines(linesOf({1}));
        preview.open();
        QCOMPARE(preview.form.sizePanel->text(), QStringLiteral("Dateigröße: 3 byte"));
    }

    void eachShowRecomputesTheStatusAndClosingKeepsTheTexts()
    {
        Preview preview;
        preview.setGerman();
        preview.form.AdvMemo1->setLines(linesOf({10, 20, 30}));
        preview.open();
        preview.form.Button1Click();

        // Hidden, the window keeps its editor text, its captions and its status.
        QCOMPARE(preview.form.AdvMemo1->Lines(), linesOf({10, 20, 30}));
        QCOMPARE(preview.form.Button1->text(), "Schließen");
        QCOMPARE(preview.form.sizePanel->text(), "Dateigröße: 66 byte");

        // The next preview: the other language, a file opened meanwhile, a new descriptor.
        preview.setEnglish();
        preview.currentFileName = "/mods/modDesc.xml";
        preview.form.AdvMemo1->setLines(linesOf({1}));
        preview.open();

        QCOMPARE(preview.form.windowTitle(), "Furrowquill - modDesc.xml Preview");
        QCOMPARE(preview.form.Button1->text(), "Close");
        QCOMPARE(preview.form.locationPanel->text(), "File Location: /mods/modDesc.xml");
        QCOMPARE(preview.form.sizePanel->text(), "File Size: 3 byte");
    }

    void design()
    {
        Preview preview;
        TForm3& form = preview.form;

        QCOMPARE(form.windowTitle(), "Furrowquill - modDesc.xml Preview");
        // Not a child of the main window, which would disable it along with itself.
        QVERIFY(form.isWindow());
        QCOMPARE(form.parentWidget(), nullptr);
        QVERIFY(form.windowFlags().testFlag(Qt::Tool));
        QVERIFY(!form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!form.windowFlags().testFlag(Qt::WindowSystemMenuHint));
        QCOMPARE(form.size(), QSize(584, 466));

        // The window has not been shown here, so these are the texts it is built with. They are
        // German although the prefixes checked below are still empty.
        QCOMPARE(form.Button1->text(), "Schließen");
        QCOMPARE(form.locationPanel->text(), "Speicherort: <kein>");
        QCOMPARE(form.sizePanel->text(), "Dateigröße: 0 byte");
        QCOMPARE(form.AdvXMLMemoStyler1->document(), form.AdvMemo1->document());
        QCOMPARE(form.Button1->nextInFocusChain(), form.AdvMemo1);
        for (const char* name : {"Button1", "AdvMemo1", "StatusBar1"})
            QVERIFY2(form.findChild<QWidget*>(name), name);
        QVERIFY(form.LocationPrefix.isEmpty() && form.SizePrefix.isEmpty() && form.NoFileText.isEmpty());
    }

    void anchorsFollowTheWindowSize_data()
    {
        QTest::addColumn<QSize>("windowSize");
        QTest::addColumn<QRect>("editor");
        QTest::addColumn<QRect>("button");
        QTest::addColumn<QRect>("statusBar");

        // The margins are constant in all rows: the editor is 16 narrower and 71 lower than the
        // window, the button starts 57 above the bottom edge and the bar 19 above it. For a height
        // of 560 that gives 489, 503 and 541.
        QTest::newRow("design size") << QSize(584, 466) << QRect(8, 8, 568, 395) << QRect(8, 409, 568, 25)
                                     << QRect(0, 447, 584, 19);
        QTest::newRow("larger: editor grows both ways, button stays above the bar")
            << QSize(700, 560) << QRect(8, 8, 684, 489) << QRect(8, 503, 684, 25) << QRect(0, 541, 700, 19);
        QTest::newRow("smaller") << QSize(400, 300) << QRect(8, 8, 384, 229) << QRect(8, 243, 384, 25)
                                 << QRect(0, 281, 400, 19);
    }

    void anchorsFollowTheWindowSize()
    {
        QFETCH(QSize, windowSize);
        QFETCH(QRect, editor);
        QFETCH(QRect, button);
        QFETCH(QRect, statusBar);

        Preview preview;
        preview.open();
        preview.form.resize(windowSize);

        // The new layout may arrive only after events are processed, so the first comparison
        // retries. Once the editor is in place, the others can be compared at once.
        QTRY_COMPARE(preview.form.AdvMemo1->geometry(), editor);
        QCOMPARE(preview.form.Button1->geometry(), button);
        QCOMPARE(preview.form.StatusBar1->geometry(), statusBar);
    }

    void statusPanelWidths_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("locationWidth");
        QTest::addColumn<int>("sizeWidth");

        QTest::newRow("design width") << 584 << 434 << 150;
        QTest::newRow("100 wider: the location panel takes all of it") << 684 << 534 << 150;
        QTest::newRow("100 narrower") << 484 << 334 << 150;
        // The location panel's width is the window width less 150, but not below 0. At 120 the
        // size panel gives way as well and takes the whole width.
        QTest::newRow("narrower than the size panel: no room for the location") << 120 << 0 << 120;
    }

    void statusPanelWidths()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, locationWidth);
        QFETCH(int, sizeWidth);

        Preview preview;
        preview.open();
        preview.form.resize(windowWidth, 466);

        QTRY_COMPARE(preview.form.locationPanel->width(), locationWidth);
        QCOMPARE(preview.form.sizePanel->width(), sizeWidth);
        // The size panel begins exactly where the location panel ends, with no gap or overlap.
        QCOMPARE(preview.form.sizePanel->x(), locationWidth);
    }

    void anErrorWhileShowingIsReportedAndTheWindowShows()
    {
        // Built by hand because the fixture's callback just returns its string, while this case
        // needs one that throws.
        QWidget mainWindow;
        FakeDialogs dialogs;
        TForm3 form(
            &mainWindow, []() -> QString { throw Error("Die Datei kann nicht gelesen werden."); }, dialogs);
        // The error must not leave this call: the window still has to become visible, and the
        // message has to reach the dialogs exactly once.
        form.showCentred();

        QVERIFY(form.isVisible());
        QCOMPARE(dialogs.errors(), QStringList{"Die Datei kann nicht gelesen werden."});
    }
};

QTEST_MAIN(TstPreviewwindow)
#include "tst_previewwindow.moc"
