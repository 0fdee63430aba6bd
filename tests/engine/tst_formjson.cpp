/*
 * Checks that the form's JSON escapes texts exactly as Qt's own JSON writer does, by putting each
 * text into one field and comparing both outputs, then reading it back.
 */
#include "descriptor/DescriptorFields.h"
#include "engine/FormJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::StringLiterals;

class TstFormJson : public QObject {
    Q_OBJECT

private slots:
    // Texts are written as QJsonDocument writes them, and read back unchanged.
    void textsAreEscapedAsQtDoes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("quotes and backslashes") << u"a \"b\" \\c\\"_s;
        QTest::newRow("short escapes") << u"\b\f\n\r\t"_s;
        QTest::newRow("other control characters") << u"\x01\x1f\x7f"_s;
        QTest::newRow("letters of other scripts") << u"Jörg Ωμέγα 日本"_s;
        QTest::newRow("a character outside the BMP") << u"\U0001F600"_s;
        // Half a surrogate pair has no UTF-8 form, so it can only survive as an escape.
        QTest::newRow("unpaired surrogates") << QString(QChar(0xD800)) + u"x"_s + QChar(0xDC00);
    }

    void textsAreEscapedAsQtDoes()
    {
        QFETCH(QString, text);
        DescriptorFields fields;
        fields.AdvEdit1.setText(text);
        const QByteArray json = FormJson::toJson(fields);

        const QByteArray qt = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        // Compact output of the one-element array is the quoted text in brackets: ["x"] has 5
        // bytes, and dropping the first and last leaves "x" with its quotes.
        QVERIFY2(json.contains("\"author\": " + qt.mid(1, qt.size() - 2) + ",\n"), json.constData());
        QCOMPARE(QJsonDocument::fromJson(json).object().value("author").toString(), text);
    }
};

QTEST_GUILESS_MAIN(TstFormJson)
#include "tst_formjson.moc"
