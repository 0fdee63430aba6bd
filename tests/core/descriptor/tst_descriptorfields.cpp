/*
 * Checks the fields of a descriptor (text, number, combo, list and switch) and the stored values
 * that tell whether a field has changed. Many tests are table driven: a method ending in _data
 * fills rows, and the method of the same name without that ending runs once for each. The largest
 * part concerns ListField, whose look-ups by QString and by UTF-8 bytes must give the same index
 * while items are added, renamed, replaced or copied. Where a row needs an action and not a value,
 * it carries a function pointer that the test calls on a list prepared beforehand.
 */
#include "descriptor/DescriptorFields.h"
#include "descriptor/FieldValues.h"
#include "tests/support/GameFillTypes.h"
#include "tests/support/TextAsRead.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using Kind = EditField::Kind;
// Makes the type known to QMetaType, through which QTest keeps the cells of a data table.
Q_DECLARE_METATYPE(EditField::Kind)

using ChangeList = void (*)(ListField& list);
// A lambda converts to a plain function pointer only when it captures nothing, so a row's change
// reaches the list under test through its parameter alone.
Q_DECLARE_METATYPE(ChangeList)

class TstDescriptorfields : public QObject {
    Q_OBJECT

private slots:
    void typing_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("taken");

        QTest::newRow("text field takes everything") << Kind::Text << "Hans-Jürgen 1.0 -x"
                                                     << "Hans-Jürgen 1.0 -x";
        QTest::newRow("version field drops letters") << Kind::ValidCharacters << "1a.2b"
                                                     << "1.2";
        QTest::newRow("version field drops minus and comma") << Kind::ValidCharacters << "-1,5"
                                                             << "15";
        QTest::newRow("price field drops minus and point") << Kind::WholeNumber << "-12.50"
                                                           << "1250";
        QTest::newRow("price field drops blanks") << Kind::WholeNumber << "1 000"
                                                  << "1000";
    }

    void typing()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, typed);
        QFETCH(QString, taken);

        const EditField field(kind);
        QString result;
        // Typing is judged one character at a time, and the test itself gathers those accepted. A
        // refused character is dropped without stopping the rest, so "1a.2b" ends as "1.2".
        for (QChar c : typed) {
            if (field.acceptsTypedCharacter(c))
                result += c;
        }
        QCOMPARE(result, taken);
    }

    void pasting_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("resultingText");
        QTest::addColumn<bool>("taken");

        QTest::newRow("version: digits and points") << Kind::ValidCharacters << "1.0.2" << true;
        QTest::newRow("version: one letter refuses the whole paste") << Kind::ValidCharacters << "1.0b" << false;
        QTest::newRow("whole number: digits") << Kind::WholeNumber << "65000" << true;
        QTest::newRow("whole number: minus sign") << Kind::WholeNumber << "-5" << false;
        QTest::newRow("whole number: decimal point") << Kind::WholeNumber << "5.5" << false;
        QTest::newRow("whole number: leading blank") << Kind::WholeNumber << " 12" << false;
        QTest::newRow("text: anything") << Kind::Text << "<&>" << true;
    }

    void pasting()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, resultingText);
        QFETCH(bool, taken);
        // A paste is judged as one text, with no part of it kept when a character is refused:
        // "1.0b" gives false, where typing the same characters would leave "1.0".
        QCOMPARE(EditField(kind).acceptsPastedText(resultingText), taken);
    }

    void wholeNumberFieldIsNeverEmpty()
    {
        DescriptorFields fields;
        QCOMPARE(fields.rotation.text(), QString("0"));
        QCOMPARE(fields.rotation.suffix(), QString(" °"));

        fields.price.setText("250");
        QCOMPARE(fields.price.text(), QString("250"));
        QCOMPARE(fields.price.prefix(), QString("€ "));
        // Emptying the field makes it read "0", the same text the rotation field has before any is
        // set. The prefix is asked for separately and never shows up in text().
        fields.price.setText(QString());
        QCOMPARE(fields.price.text(), QString("0"));

        // A value set by a program operation is kept as it stands.
        fields.dailyUpkeep.setText("12.5");
        QCOMPARE(fields.dailyUpkeep.text(), QString("12.5"));
    }

    // A text as read and the same text typed are one value: setting one after the other is no
    // change, and the text as read is kept until another text is set.
    void aTextAsReadIsTheTextItSpells_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("firstAsRead");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("secondAsRead");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("changed");
        // Whether heldXmlText still gives the text in the form it was read in, once the second
        // text has been set.
        QTest::addColumn<bool>("heldAsRead");

        QTest::newRow("read, then read again")
            << Kind::Text << "Jörg" << true << "Jörg" << true << "Jörg" << false << true;
        QTest::newRow("read, then typed the same")
            << Kind::Text << "Jörg" << true << "Jörg" << false << "Jörg" << false << true;
        // An equal text is no change, so the typed one stays and the read form does not take its
        // place: heldXmlText gives null here, unlike in the two rows above.
        QTest::newRow("typed, then read the same")
            << Kind::Text << "Jörg" << false << "Jörg" << true << "Jörg" << false << false;
        QTest::newRow("read, then typed another")
            << Kind::Text << "Jörg" << true << "Jörn" << false << "Jörn" << true << false;
        QTest::newRow("typed, then read another")
            << Kind::Text << "" << false << "Größe 😀" << true << "Größe 😀" << true << true;
        QTest::newRow("read, then read another") << Kind::Text << "a" << true << "b" << true << "b" << true << true;
        QTest::newRow("read, then emptied") << Kind::Text << "a" << true << "" << false << "" << true << false;
        // Going from "a" to empty is a change, but an empty text is not held as read even when it
        // was read.
        QTest::newRow("read empty") << Kind::Text << "a" << false << "" << true << "" << true << false;
        // The field turns the empty text into "0". That is not what was read, so no read form is
        // held, while the "12" in the next row is kept as it came.
        QTest::newRow("whole number read empty")
            << Kind::WholeNumber << "5" << false << "" << true << "0" << true << false;
        QTest::newRow("whole number read") << Kind::WholeNumber << "0" << false << "12" << true << "12" << true << true;
    }

    void aTextAsReadIsTheTextItSpells()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, first);
        QFETCH(bool, firstAsRead);
        QFETCH(QString, second);
        QFETCH(bool, secondAsRead);
        QFETCH(QString, text);
        QFETCH(bool, changed);
        QFETCH(bool, heldAsRead);

        EditField field(kind);
        // Picks the setText overload: textAsRead gives the value in the form a reader hands over,
        // the other branch passes a plain QString.
        const auto set = [&field](const QString& value, bool asRead) {
            if (asRead)
                field.setText(textAsRead(value));
            else
                field.setText(value);
        };
        set(first, firstAsRead);
        // The spy is attached after the first text is set, so it counts the signals of the second
        // one only.
        QSignalSpy changes(&field, &EditField::changed);
        set(second, secondAsRead);

        QCOMPARE(changes.count(), changed ? 1 : 0);
        // Asked before text() is called, so both answers describe the field as setText left it.
        QCOMPARE(field.isEmpty(), text.isEmpty());
        QCOMPARE(field.heldXmlText() != nullptr, heldAsRead);
        QCOMPARE(field.text(), text);
        if (heldAsRead)
            QCOMPARE(field.heldXmlText()->toString(), text);
    }

    void suffixIsNeverPartOfTheValue()
    {
        DescriptorFields fields;
        fields.power.setText("120");
        QCOMPARE(fields.power.suffix(), QString(" PS"));
        // Only the unit shown changes. The number is not converted: 120 stays 120 when PS becomes
        // HP.
        fields.power.setSuffix(" HP");
        QCOMPARE(fields.power.suffix(), QString(" HP"));
        QCOMPARE(fields.power.text(), QString("120"));
    }

    void fillTypesAreSortedAndSelectedInListOrder()
    {
        DescriptorFields fields;
        QCOMPARE(fields.fillTypes.items(), gameFillTypes);
        QCOMPARE(DescriptorFields::knownFillTypes(), gameFillTypes);

        // Wheat is selected before barley, but selectedItems follows the order of the list and not
        // the order of the calls, so barley comes first.
        fields.fillTypes.select(fields.fillTypes.indexOf("wheat"));
        fields.fillTypes.select(fields.fillTypes.indexOf("barley"));
        QCOMPARE(fields.fillTypes.selectedItems(), QStringList({"barley", "wheat"}));

        // Clearing unselects the items without removing them, so the count afterwards is still 16.
        fields.fillTypes.clearSelection();
        QVERIFY(fields.fillTypes.selectedItems().isEmpty());
        QCOMPARE(fields.fillTypes.count(), 16);
    }

    void lookUpIgnoresCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("found");

        QTest::newRow("other case") << "Wheat"
                                    << "wheat";
        QTest::newRow("capitals inside") << "SUGARBEET"
                                         << "sugarBeet";
        QTest::newRow("not a fill type") << "oats" << QString();
        QTest::newRow("empty name") << "" << QString();
    }

    void lookUpIgnoresCase()
    {
        QFETCH(QString, name);
        QFETCH(QString, found);
        const DescriptorFields fields;
        // A negative index means not found, so item() is asked only for a real place. It gives the
        // list's own spelling: looking up "Wheat" finds "wheat".
        const int index = fields.fillTypes.indexOf(name);
        QCOMPARE(index < 0 ? QString() : fields.fillTypes.item(index), found);
    }

    // The look-up by a name's UTF-8, which makes no QString of it, finds what the look-up by its
    // text finds, in every letter case and with the characters that fold to ASCII letters.
    void lookUpByUtf8AgreesWithLookUpByText_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");

        const QStringList functions{"$l10n_function_baler", "$l10n_function_sprayer", "Kältemaschine", "kelvinPump"};
        QTest::newRow("spelled as listed") << functions << QStringList{} << "$l10n_function_sprayer" << 1;
        QTest::newRow("other case") << functions << QStringList{} << "$L10N_FUNCTION_SPRAYER" << 1;
        QTest::newRow("non-ASCII letter spelled as listed") << functions << QStringList{} << "Kältemaschine" << 2;
        QTest::newRow("non-ASCII letter in other case") << functions << QStringList{} << "KÄLTEMASCHINE" << 2;
        // The Kelvin sign takes three bytes in UTF-8 and k takes one, so two texts that are equal
        // but for case can differ in their number of bytes. A difference in length therefore does
        // not prove that a name is another text.
        QTest::newRow("Kelvin sign folds to k") << functions << QStringList{} << "\u212AelvinPump" << 3;
        QTest::newRow("long s folds to s") << functions << QStringList{} << "$l10n_function_\u017Fprayer" << 1;
        QTest::newRow("an item with a Kelvin sign, named in ASCII")
            << QStringList{"\u212AelvinPump"} << QStringList{} << "KELVINPUMP" << 0;
        // An a followed by U+0308 looks like ä, but folding the case does not compose the two into
        // one character.
        QTest::newRow("decomposed umlaut is another text") << functions << QStringList{} << "Ka\u0308ltemaschine" << -1;
        QTest::newRow("an item of the replaced items") << functions << QStringList{} << "stale" << -1;
        QTest::newRow("two items alike but for case: the first, by either spelling")
            << QStringList{"Baler", "baler"} << QStringList{} << "baler" << 0;
        QTest::newRow("added item") << functions << QStringList{"ownKey"} << "ownKey" << 4;
        // addItems appends the text as item 4 although item 3 already equals it but for case. The
        // look-up then gives the lower of the two places.
        QTest::newRow("added item alike but for case: the first listed")
            << functions << QStringList{"KELVINPUMP"} << "KELVINPUMP" << 3;
        QTest::newRow("empty item") << QStringList{"", "a"} << QStringList{} << "" << 0;
        QTest::newRow("a leading U+FEFF is part of the text")
            << QStringList{QString(QChar(0xFEFF)) + "baler", "baler"} << QStringList{} << "baler" << 1;
        // The index hashes the bytes with bit 5 set, which gives both cases of a letter one value,
        // and other ASCII pairs too: those are other texts all the same.
        const QStringList bit5{"a@b", "$l10n_function_[own]", "$l10n_function_^_"};
        // @ is 0x40 and ` is 0x60, so with bit 5 set both become 0x60 and the texts share a hash.
        // The look-up must still compare them properly and find nothing.
        QTest::newRow("@ is not `") << bit5 << QStringList{} << "A`B" << -1;
        QTest::newRow("[ ] are not { }") << bit5 << QStringList{} << "$L10N_FUNCTION_{OWN}" << -1;
        QTest::newRow("^ _ are not ~ DEL") << bit5 << QStringList{} << "$l10n_function_~\x7F" << -1;
        QTest::newRow("[ ] in other case") << bit5 << QStringList{} << "$L10N_FUNCTION_[OWN]" << 1;
        // In UTF-8 the item's first letter is C4 80 and the name's is C4 A0. They differ in bit 5
        // alone, as the two cases of an ASCII letter do, but are two separate letters.
        QTest::newRow("letters beyond ASCII whose bytes differ in bit 5: other letters")
            << QStringList{"\u0100x"} << QStringList{} << "\u0120x" << -1;
        // The two cases of this letter are C4 81 and C4 80, which differ in bit 0. Setting bit 5
        // does not make them equal, so the hash has to bring them together in another way.
        QTest::newRow("a letter beyond ASCII in other case, after eight bytes")
            << QStringList{"$l10n_function_\u0101x"} << QStringList{} << "$L10N_FUNCTION_\u0100X" << 0;
        // Hashed as eight bytes at a time, the last eight where they end, or shorter texts in parts.
        const QStringList lengths{"a",
                                  "ab",
                                  "abc",
                                  "abcd",
                                  "abcdefg",
                                  "abcdefgh",
                                  "abcdefghi",
                                  "abcdefghijklmnop",
                                  "abcdefghijklmnopq",
                                  "abcdefghijklmnopqrstuvwxyz"};
        // Each length gets a row that must hit and one that must miss. The capitals have to find
        // the item of just that length, though the other items begin with the same letters.
        for (int i = 0; i < lengths.size(); ++i) {
            QTest::newRow(qPrintable(QStringLiteral("%1 bytes in capitals").arg(lengths.at(i).size())))
                << lengths << QStringList{} << lengths.at(i).toUpper() << i;
            // The last character is replaced and not just cut off, because a shortened text may be
            // an item itself: "abcdefghi" without its last letter is "abcdefgh". With # in that
            // place, the miss depends on the last byte being compared.
            QTest::newRow(qPrintable(QStringLiteral("%1 bytes, the last other").arg(lengths.at(i).size())))
                << lengths << QStringList{} << lengths.at(i).chopped(1) + u'#' << -1;
        }
        // Such an item has no UTF-8 of its own: a file's text spelling its stand-in is not it.
        const QStringList loneSurrogate{QStringLiteral("a") + QChar(0xD800)};
        // U+D800 is half of a UTF-16 pair, and no valid UTF-8 spells it alone. A converter may
        // write U+FFFD or a question mark in its place, and neither may lead back to this item.
        QTest::newRow("lone surrogate, replacement character") << loneSurrogate << QStringList{} << "a\uFFFD" << -1;
        QTest::newRow("lone surrogate, question mark") << loneSurrogate << QStringList{} << "a?" << -1;
        QTest::newRow("an empty text is not an item without UTF-8")
            << QStringList{QString(QChar(0xD800)), ""} << QStringList{} << "" << 1;
    }

    void lookUpByUtf8AgreesWithLookUpByText()
    {
        QFETCH(QStringList, items);
        QFETCH(QStringList, added);
        QFETCH(QString, name);
        QFETCH(int, index);

        // With false the list keeps the order given and does not sort, so the expected index is
        // simply the place in the table's items, followed by the added ones.
        ListField list(false);
        // These items are replaced at once by the next call. Looking up "stale" must then give -1,
        // which fails if the index keeps entries of the earlier items.
        list.setItems({"stale"});
        list.setItems(items);
        list.addItems(added);
        QCOMPARE(list.indexOf(name), index);
        QCOMPARE(list.indexOfUtf8(name.toUtf8()), index);
    }

    // Names added one by one, by their text or their UTF-8 as a reader adds them, are each added
    // once and found again in other letter case, however many there are and whatever number of
    // them the list was told to expect; an item keeps its text and its UTF-8 as given, and a
    // renamed one is found by its new text alone.
    void manyAddedNamesAreFoundInEveryCase_data()
    {
        QTest::addColumn<int>("expected");
        QTest::newRow("none expected") << 0;
        QTest::newRow("fewer expected") << 100;
        QTest::newRow("as many expected") << 3000;
    }

    void manyAddedNamesAreFoundInEveryCase()
    {
        QFETCH(int, expected);
        ListField list(false);
        list.setItems({"$l10n_function_baler"});
        // The number is only a hint: with 0 or 100 announced, the list must still take all 3000
        // names.
        list.expectMore(expected);
        for (int i = 0; i < 3000; ++i) {
            const QString name = QStringLiteral("own%1Käse").arg(i);
            // The baler function is item 0, so name i lands at i + 1. Odd names go in by text and
            // even ones by UTF-8, so both ways fill the same list in turn.
            QCOMPARE(i % 2 ? list.indexOfOrAdd(name) : list.indexOfOrAddUtf8(name.toUtf8()), i + 1);
        }
        for (int i = 0; i < 3000; ++i) {
            const QString other = QStringLiteral("OWN%1KÄSE").arg(i);
            // These calls add what they do not find. If "OWN7KÄSE" were not recognised as
            // "own7Käse", it would become a new item, and both the index here and the count of
            // 3001 below would be off.
            QCOMPARE(list.indexOfOrAddUtf8(other.toUtf8()), i + 1);
            QCOMPARE(list.indexOfOrAdd(other), i + 1);
            QCOMPARE(list.indexOf(other.toLower()), i + 1);
        }
        QCOMPARE(list.count(), 3001);
        // Item 2999 is the name with i = 2998, added by its UTF-8. It keeps the spelling it was
        // added with, not the capitals it was looked up by since.
        QCOMPARE(list.item(2999), QString("own2998Käse"));
        QCOMPARE(list.itemUtf8(2999)->toByteArray(), QByteArray("own2998Käse"));
        QCOMPARE(list.indexOfOrAddUtf8("$L10N_FUNCTION_BALER"), 0);

        // Item 5 holds "own4Käse". Its old text must leave the index, while the item after it
        // keeps both its place and its text.
        list.renameItem(5, "Ölpumpe");
        QCOMPARE(list.indexOf("own4Käse"), -1);
        QCOMPARE(list.indexOfUtf8("ÖLPUMPE"), 5);
        QCOMPARE(list.indexOf("own5Käse"), 6);
        QCOMPARE(list.item(6), QString("own5Käse"));
    }

    // The items alike but for case are items all the same: one of another text after many of them
    // is found at its place, however far behind the index's own count of texts it stands.
    void aTextAfterManyAlikeButForCaseIsFound()
    {
        QStringList items;
        // These hundred items are one text but for case, so the index has a single text to tell
        // apart while the next new one stands at place 100.
        for (int i = 0; i < 100; ++i)
            items << (i % 2 ? u"Baler"_s : u"BALER"_s);
        items << u"Sprayer"_s;
        ListField list(false);
        list.setItems(items);
        QCOMPARE(list.indexOfUtf8("sprayer"), 100);
        QCOMPARE(list.indexOf(u"SPRAYER"_s), 100);
        QCOMPARE(list.indexOfOrAddUtf8("baler"), 0);
        QCOMPARE(list.indexOfOrAddUtf8("mower"), 101);
        // Two hundred more items take the places 102 to 301, all alike but for case to item 100.
        // So "tedder" is added at 302, while "SPRAYER" still finds the first at 100.
        list.addItems(QStringList(200, u"sprayer"_s));
        QCOMPARE(list.indexOfOrAddUtf8("Mower"), 101);
        QCOMPARE(list.indexOfOrAddUtf8("tedder"), 302);
        QCOMPARE(list.indexOfUtf8("SPRAYER"), 100);
    }

    // Names read from a document's bytes share them: the items read the same however the list
    // changes after, when the document lets go of its bytes, when the list copies them into its
    // own block, and when names come from another document.
    void namesSharingADocumentsBytesReadTheSame_data()
    {
        QTest::addColumn<ChangeList>("change");
        QTest::addColumn<QStringList>("items");

        const QStringList read{"own", "$l10n_function_baler", "Käse", "mower", "$l10n_function_new", "Öl"};
        QTest::newRow("as read") << ChangeList([](ListField&) {}) << read;
        QTest::newRow("copied into the list") << ChangeList([](ListField& list) { list.keepOwnCopies(); }) << read;
        QTest::newRow("copied twice") << ChangeList([](ListField& list) {
            list.keepOwnCopies();
            list.keepOwnCopies();
        }) << read;
        QTest::newRow("a shared one renamed, longer")
            << ChangeList([](ListField& list) { list.renameItem(4, u"$l10n_function_newer"_s); })
            << QStringList{"own", "$l10n_function_baler", "Käse", "mower", "$l10n_function_newer", "Öl"};
        // Item 0 was set by the test and the names after it come from the document. Shortening it
        // must not shift the text of any of them.
        QTest::newRow("an own one renamed before shared ones, shorter")
            << ChangeList([](ListField& list) { list.renameItem(0, u"o"_s); })
            << QStringList{"o", "$l10n_function_baler", "Käse", "mower", "$l10n_function_new", "Öl"};
        // Item 4 stands between one that grows and one that becomes empty, and must keep its text
        // through both renames.
        QTest::newRow("copied, then renamed between others") << ChangeList([](ListField& list) {
            list.keepOwnCopies();
            list.renameItem(3, u"Mähwerk mit Aufbereiter"_s);
            list.renameItem(5, u""_s);
        }) << QStringList{"own", "$l10n_function_baler", "Käse", "Mähwerk mit Aufbereiter", "$l10n_function_new", ""};
        QTest::newRow("names of another document") << ChangeList([](ListField& list) {
            // An opening tag is 10 bytes and a closing one 11, so "tedder" starts at 10, "MOWER"
            // at 10 + 6 + 11 + 10 = 37 and "rake" at 37 + 5 + 11 + 10 = 63. The array ends with
            // the lambda, and the items are read after that.
            const QByteArray other = "<function>tedder</function><function>MOWER</function><function>rake</function>";
            const QByteArrayView names[] = {QByteArrayView(other).sliced(10, 6), QByteArrayView(other).sliced(37, 5),
                                            QByteArrayView(other).sliced(63, 4)};
            int indexes[3];
            list.indexesOfOrAddUtf8(names, other, indexes);
            // Six items are listed, so "tedder" becomes 6, "MOWER" finds "mower" at 3 and "rake"
            // becomes 7. The parentheses around the second vector keep its commas from splitting
            // the macro's arguments.
            QCOMPARE(std::vector(indexes, indexes + 3), (std::vector{6, 3, 7}));
        }) << read + QStringList{"tedder", "rake"};
        QTest::newRow("an item added after, of a text elsewhere") << ChangeList([](ListField& list) {
            // The bytes of this name lie in a literal and not in the array passed with it, so the
            // item cannot be kept as a part of that array.
            const QByteArrayView name[] = {"rake"};
            int index;
            list.indexesOfOrAddUtf8(name, QByteArray("unrelated"), &index);
        }) << read + QStringList{"rake"};
    }

    void namesSharingADocumentsBytesReadTheSame()
    {
        QFETCH(ChangeList, change);
        QFETCH(QStringList, items);

        ListField list(false);
        list.setItems({u"own"_s, u"$l10n_function_baler"_s});
        {
            // Looked up in one part, with names in it alike but for case.
            const QByteArray document = QStringLiteral("<f>$L10N_FUNCTION_BALER</f><f>Käse</f><f>mower</f>"
                                                       "<f>$l10n_function_new</f><f>Öl</f><f>MOWER</f><f>käse</f>")
                                            .toUtf8();
            std::vector<QByteArrayView> names;
            // Each view runs from behind "<f>" up to the next "</f>" and points into the document,
            // so no name is copied on the way to the list.
            for (qsizetype at = document.indexOf("<f>"); at >= 0; at = document.indexOf("<f>", at + 1))
                names.push_back(QByteArrayView(document).sliced(at + 3, document.indexOf("</f>", at) - at - 3));
            std::vector<int> indexes(names.size());
            list.indexesOfOrAddUtf8(names, document, indexes.data());
            // The baler function is already item 1. Four names are new and become 2 to 5, and the
            // last two, "MOWER" and "käse", find the 3 and 2 added earlier in the same call.
            QCOMPARE(indexes, (std::vector{1, 2, 3, 4, 5, 3, 2}));
        }
        // The document was destroyed at the end of the block above, so from here on the items
        // depend on the bytes the list itself keeps alive.
        change(list);
        QCOMPARE(list.items(), items);
        for (int i = 0; i < items.size(); ++i) {
            QCOMPARE(list.itemUtf8(i)->toByteArray(), items.at(i).toUtf8());
            // The look-ups run after the change as well, since a rename or a copy has to leave the
            // index in step with the items. An item renamed to an empty text is found by the empty
            // text.
            QCOMPARE(list.indexOf(items.at(i).toUpper()), i);
            QCOMPARE(list.indexOfUtf8(items.at(i).toUpper().toUtf8()), i);
        }
    }

    // Names looked up together find the listed ones also where the new ones among them grow the
    // index on the way, before and after the listed ones, and within one part of the look-up and
    // across parts.
    void namesLookedUpTogetherWhileTheIndexGrows_data()
    {
        QTest::addColumn<int>("listed");
        QTest::addColumn<int>("added");
        QTest::newRow("ten listed, five added first") << 10 << 5;
        QTest::newRow("a hundred listed, four hundred added first") << 100 << 400;
    }

    void namesLookedUpTogetherWhileTheIndexGrows()
    {
        QFETCH(int, listed);
        QFETCH(int, added);
        QStringList items;
        for (int i = 0; i < listed; ++i)
            items << QStringLiteral("listed%1").arg(i);
        ListField list(false);
        list.setItems(items);
        QList<QByteArray> texts;
        std::vector<int> expected;
        // The new names come first in the call, so the listed ones are sought only after the list
        // has had to take these in.
        for (int i = 0; i < added; ++i) {
            texts << QByteArray("added") + QByteArray::number(i);
            expected.push_back(listed + i);
        }
        // Listed names now alternate with capital spellings of the new ones. The remainder keeps
        // those within what was added: with ten listed and five added, i = 7 asks for "ADDED2" and
        // expects 10 + 2 = 12.
        for (int i = 0; i < listed; ++i) {
            texts << items.at(i).toUtf8();
            expected.push_back(i);
            texts << QByteArray("ADDED") + QByteArray::number(i % added);
            expected.push_back(listed + i % added);
        }
        // The views point into the arrays held by texts, which must therefore stay unchanged until
        // the look-up is done.
        const std::vector<QByteArrayView> names(texts.cbegin(), texts.cend());
        std::vector<int> indexes(names.size());
        // The names come from separate arrays, so the document passed is empty and has no bytes
        // for them to share.
        list.indexesOfOrAddUtf8(names, QByteArray(), indexes.data());
        QCOMPARE(indexes, expected);
        // The total shows that no capital spelling was added as an item of its own.
        QCOMPARE(list.count(), listed + added);
    }

    // Renaming the first of two items alike but for case makes the other the one found.
    void renamingTheFirstOfAFoldFindsTheNext()
    {
        ListField list(false);
        list.setItems({"Baler", "x", "baler"});
        // The new text ends in half a surrogate pair, so the item has no UTF-8: itemUtf8 gives
        // null and only the look-up by text finds it, still without regard to case. "BALER" now
        // leads to item 2.
        list.renameItem(0, QStringLiteral("a") + QChar(0xD800));
        QCOMPARE(list.indexOfUtf8("BALER"), 2);
        QCOMPARE(list.indexOf(QStringLiteral("A") + QChar(0xD800)), 0);
        QVERIFY(!list.itemUtf8(0));
        QCOMPARE(list.items(), (QStringList{QStringLiteral("a") + QChar(0xD800), "x", "baler"}));
        // With a text that UTF-8 can spell, the item has its bytes again.
        list.renameItem(0, "Baler2");
        QCOMPARE(list.itemUtf8(0)->toByteArray(), QByteArray("Baler2"));
        QCOMPARE(list.items(), (QStringList{"Baler2", "x", "baler"}));
    }

    // A list's value is which items are selected: items added since leave it as it was until one
    // of them is selected.
    void aListIsUnchangedWhileItsSelectionIs_data()
    {
        QTest::addColumn<ChangeList>("change");
        QTest::addColumn<bool>("unchanged");
        QTest::newRow("nothing done") << ChangeList([](ListField&) {}) << true;
        // The list grows by two items, yet 0 and 2 are still the selected ones, so the value
        // counts as unchanged.
        QTest::newRow("items added, not selected") << ChangeList([](ListField& list) {
            list.indexOfOrAdd(u"$l10n_function_new"_s);
            list.addItems({u"$l10n_function_other"_s});
        }) << true;
        // addItems returns the place of the item it added, which is what select takes.
        QTest::newRow("an added item selected")
            << ChangeList([](ListField& list) { list.select(list.addItems({u"$l10n_function_new"_s})); }) << false;
        QTest::newRow("an item unselected") << ChangeList([](ListField& list) { list.setSelected(2, false); }) << false;
        QTest::newRow("an item unselected and selected again") << ChangeList([](ListField& list) {
            list.setSelected(0, false);
            list.select(0);
        }) << true;
        QTest::newRow("another item selected") << ChangeList([](ListField& list) { list.select(1); }) << false;
        QTest::newRow("the same items again") << ChangeList([](ListField& list) {
            list.setItems(list.items());
            list.select(0);
            list.select(2);
        }) << true;
        // Only item 3 goes, which was not selected. The selection is 0 and 2 as before, so the
        // shorter list still has the same value.
        QTest::newRow("fewer items, the selected kept") << ChangeList([](ListField& list) {
            list.setItems(list.items().mid(0, 3));
            list.select(0);
            list.select(2);
        }) << true;
        // Only the first item is left, so the selection can be 0 alone, which differs from the
        // stored 0 and 2.
        QTest::newRow("fewer items, a selected one gone") << ChangeList([](ListField& list) {
            list.setItems(list.items().mid(0, 1));
            list.select(0);
        }) << false;
    }

    void aListIsUnchangedWhileItsSelectionIs()
    {
        QFETCH(ChangeList, change);
        QFETCH(bool, unchanged);
        DescriptorFields fields;
        fields.functions.setItems({u"$l10n_function_baler"_s, u"$l10n_function_sprayer"_s,
                                   u"$l10n_function_feederBale"_s, u"$l10n_function_mower"_s});
        fields.functions.select(0);
        fields.functions.select(2);
        // The values are taken with items 0 and 2 of four selected, and each row's change is
        // measured against this state.
        const FieldValues values = FieldValues::of(fields);
        change(fields.functions);
        QCOMPARE(values.unchanged(fields, &DescriptorFields::functions), unchanged);
        // No field but functions was touched, so the answer for all fields must be the same as for
        // this one.
        QCOMPARE(values.allUnchanged(fields), unchanged);
    }

    void sortedListsSortWithoutRegardToCase()
    {
        // The constructor's flag decides the order: true sorts the items and keeps their spelling,
        // while false, as for the functions below, leaves "b" before "a" as given.
        ComboField brands(true);
        brands.setItems({"brand_ziegler", "Brand_amazone", "brand_Kuhn"});
        QCOMPARE(brands.items(), QStringList({"Brand_amazone", "brand_Kuhn", "brand_ziegler"}));

        ListField functions(false);
        functions.setItems({"b", "a"});
        QCOMPARE(functions.items(), QStringList({"b", "a"}));
    }

    void comboTextAddsNoItem()
    {
        ComboField categories(false);
        categories.setItems({"tractors"});
        // The text of a combo field need not be one of its items, so an unknown category is kept
        // as text and the list to choose from stays as it was.
        categories.setText("myCategory");
        QCOMPARE(categories.text(), QString("myCategory"));
        QCOMPARE(categories.items(), QStringList({"tractors"}));
    }

    void radioPairSelectsOne()
    {
        DescriptorFields fields;
        QVERIFY(fields.multiplayerNo.isChecked());
        // The pair starts with No checked. Checking either one unchecks the other, so one of the
        // two is checked after each step.
        fields.multiplayerYes.setChecked(true);
        QVERIFY(fields.multiplayerYes.isChecked());
        QVERIFY(!fields.multiplayerNo.isChecked());
        fields.multiplayerNo.setChecked(true);
        QVERIFY(!fields.multiplayerYes.isChecked());
    }

    void neededPowerHookRunsOnEveryChangeOfState()
    {
        DescriptorFields fields;
        QSignalSpy hook(&fields.powerIsNeeded, &SwitchField::toggled);
        fields.powerIsNeeded.setChecked(true); // already ticked: no change
        QCOMPARE(hook.count(), 0);
        fields.powerIsNeeded.setChecked(false);
        fields.powerIsNeeded.setChecked(true);
        // Two real changes give two signals, each carrying the new state as its first argument:
        // false for the untick, then true.
        QCOMPARE(hook.count(), 2);
        QCOMPARE(hook.at(0).at(0).toBool(), false);
        QCOMPARE(hook.at(1).at(0).toBool(), true);
    }
};

QTEST_GUILESS_MAIN(TstDescriptorfields)
#include "tst_descriptorfields.moc"
