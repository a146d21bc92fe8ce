#include "formats/textconvert.h"
#include "formats/vcard.h"

#include "testsupport.h"

#include <QTest>

using namespace gw::vcard;

Q_DECLARE_METATYPE(std::optional<gw::vcard::PartialDate>)

namespace {

std::string fixture(const char *name)
{
    const QByteArray bytes =
        testsupport::readBytes(testsupport::sourceDir() + "/tests/formats/fixtures/" + name);
    return bytes.toStdString();
}

Card onlyCard(std::string_view text)
{
    ParseResult r = parse(text);
    if (r.cards.size() != 1 || !r.cards[0].card)
        qFatal("expected one readable card");
    return *r.cards[0].card;
}

std::string bdayLine(const std::string &line)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:X\r\n" + line + "\r\nEND:VCARD\r\n";
}

std::optional<PartialDate> ymd(int y, int m, int d)
{
    return PartialDate{d, m, y};
}

std::optional<PartialDate> md(int m, int d)
{
    return PartialDate{d, m, std::nullopt};
}

} // namespace

class TestVCard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fixturesOfEveryVersion_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("cards");
        QTest::addColumn<int>("version"); // of the first card
        QTest::addColumn<QString>("firstFn");
        QTest::newRow("Google 3.0, BOM, CRLF") << QByteArray("google-3.0.vcf") << 3 << 30 << "Anna Schmidt";
        QTest::newRow("Apple 3.0, LF") << QByteArray("apple-3.0.vcf") << 2 << 30 << "Jörg Müller";
        QTest::newRow("Outlook 2.1, QP, Windows-1252")
            << QByteArray("outlook-2.1.vcf") << 1 << 21 << "Jürgen Weiß";
        QTest::newRow("Nextcloud 4.0") << QByteArray("nextcloud-4.0.vcf") << 2 << 40 << "Chloé Dupont";
    }
    void fixturesOfEveryVersion()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, cards);
        QFETCH(int, version);
        QFETCH(QString, firstFn);
        const ParseResult r = parse(fixture(file.constData()));
        QCOMPARE(r.error, ParseError::None);
        QCOMPARE(int(r.cards.size()), cards);
        for (const CardResult &c : r.cards)
            QVERIFY2(c.card, c.error.c_str());
        const Card &card = *r.cards[0].card;
        const Version expected = version == 21 ? Version::V21 : version == 40 ? Version::V40 : Version::V30;
        QCOMPARE(card.version, expected);
        QCOMPARE(QString::fromStdString(textValue(*card.find("FN"))), firstFn);
    }

    void contentLineParts()
    {
        const Card card = onlyCard("BEGIN:VCARD\nVERSION:4.0\nitem1.tel;type=\"cell,voice\";Pref=1:+49 1\n"
                                   "X-CUSTOM;X-P=\"a;b:c\":v\nEND:VCARD\n");
        const ContentLine *tel = card.find("TEL");
        QVERIFY(tel);
        QCOMPARE(tel->group, std::string("item1"));
        QCOMPARE(tel->nameText, std::string("tel"));
        QCOMPARE(tel->parameters.size(), std::size_t(2));
        QCOMPARE(tel->parameters[0].name, std::string("TYPE"));
        QCOMPARE(tel->parameters[0].values, (std::vector<std::string>{"cell", "voice"}));
        QVERIFY(tel->hasParameterValue("type", "VOICE"));
        QCOMPARE(tel->parameter("PREF"), std::optional<std::string>("1"));
        QCOMPARE(card.find("X-CUSTOM")->parameter("X-P"), std::optional<std::string>("a;b:c"));
        QCOMPARE(card.find("X-CUSTOM")->rawValue, std::string("v"));
        QCOMPARE(card.lineEnd, std::string("\n"));
    }

    void valuesDecoded_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("text");
        QTest::newRow("escapes") << QByteArray("NOTE:a\\, b\\; c\\\\d\\ne\\Nf") << "a, b; c\\d\ne\nf";
        QTest::newRow("folded with blank") << QByteArray("NOTE:Hello\r\n  World") << "Hello World";
        QTest::newRow("folded with tab") << QByteArray("NOTE:Hel\r\n\tlo") << "Hello";
        QTest::newRow("folded inside UTF-8") << QByteArray("NOTE:J\xc3\r\n \xb6rg") << "Jörg";
        QTest::newRow("QP soft breaks")
            << QByteArray("NOTE;ENCODING=QUOTED-PRINTABLE:ab=\r\ncd=3D=\r\nef") << "abcd=ef";
        QTest::newRow("QP bare 2.1 parameter")
            << QByteArray("NOTE;QUOTED-PRINTABLE;CHARSET=UTF-8:K=C3=B6ln") << "Köln";
        QTest::newRow("ISO-8859-2") << QByteArray("NOTE;CHARSET=ISO-8859-2:\xb3\xf3\x64\xbc") << "łódź";
        QTest::newRow("Latin-1 without a charset") << QByteArray("NOTE:M\xfcller") << "Müller";
        QTest::newRow("unknown charset, UTF-8 bytes")
            << QByteArray("NOTE;CHARSET=X-NONE:M\xc3\xbcller") << "Müller";
        QTest::newRow("lower-case parameter names")
            << QByteArray("NOTE;encoding=quoted-printable;charset=utf-8:=E2=82=AC") << "€";
    }
    void valuesDecoded()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, text);
        const Card card =
            onlyCard("BEGIN:VCARD\r\nVERSION:2.1\r\n" + line.toStdString() + "\r\nEND:VCARD\r\n");
        QCOMPARE(QString::fromStdString(textValue(*card.find("NOTE"))), text);
    }

    void structuredValues()
    {
        const Card card = onlyCard(fixture("outlook-2.1.vcf"));
        const std::vector<std::string> adr = components(*card.find("ADR"));
        QCOMPARE(adr.size(), std::size_t(7));
        QCOMPARE(QString::fromStdString(adr[2]), QString("Lange Straße 12\r\nHinterhaus"));
        QCOMPARE(QString::fromStdString(adr[3]), QString("München"));
        QCOMPARE(QString::fromStdString(components(*card.find("N"))[0]), QString("Weiß"));
        const Card escaped = onlyCard("BEGIN:VCARD\nN:O\\;Brien;Pat\\,Sam;;;\nEND:VCARD\n");
        QCOMPARE(components(*escaped.find("N")),
                 (std::vector<std::string>{"O;Brien", "Pat,Sam", "", "", ""}));
    }

    void binaryData_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("card");
        QTest::newRow("3.0 ENCODING=b folded") << QByteArray("apple-3.0.vcf") << 1;
        QTest::newRow("2.1 BASE64 indented, blank line") << QByteArray("outlook-2.1.vcf") << 0;
        QTest::newRow("4.0 data: address") << QByteArray("nextcloud-4.0.vcf") << 1;
    }
    void binaryData()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, card);
        const ParseResult r = parse(fixture(file.constData()));
        const ContentLine *photo = r.cards[static_cast<std::size_t>(card)].card->find("PHOTO");
        QVERIFY(photo);
        const std::optional<std::string> bytes = binaryValue(*photo, 1 << 20);
        QVERIFY(bytes);
        QVERIFY(bytes->starts_with("\x89PNG\r\n\x1a\n"));
        QVERIFY(!binaryValue(*photo, 10)); // over the budget: refused, not cut
    }

    void binaryEdgeCases()
    {
        const Card card = onlyCard("BEGIN:VCARD\nPHOTO;VALUE=uri:https://example.org/a.jpg\n"
                                   "LOGO;ENCODING=b:not*base64\nEND:VCARD\n");
        QVERIFY(!binaryValue(*card.find("PHOTO"), 100));
        QVERIFY(!binaryValue(*card.find("LOGO"), 100));
        for (const std::string &s :
             std::vector<std::string>{"", "a", "ab", "abc", "abcd", std::string("\0\xff\x10", 3)}) {
            ContentLine line;
            line.parameters = {{"ENCODING", {"b"}}};
            line.rawValue = base64Encode(s);
            QCOMPARE(binaryValue(line, 100), std::optional<std::string>(s));
        }
    }

    void severalCardsAndBadOnes()
    {
        const std::string text = "junk before\r\nBEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\n"
                                 "BEGIN:VCARD\r\nFN:B\r\nthis line has no colon\r\nEND:VCARD\r\n"
                                 "begin:vcard\r\nfn:C\r\nAGENT:\r\nBEGIN:VCARD\r\nFN:Agent\r\nEND:VCARD\r\n"
                                 "end:vcard\r\n"
                                 "BEGIN:VCARD\r\nFN:D\r\n";
        const ParseResult r = parse(text);
        QCOMPARE(r.error, ParseError::None);
        QCOMPARE(r.cards.size(), std::size_t(4));
        QVERIFY(r.cards[0].card);
        QVERIFY(!r.cards[1].card);
        QVERIFY(!r.cards[1].error.empty());
        QVERIFY(r.cards[2].card);
        QCOMPARE(textValue(*r.cards[2].card->find("FN")), std::string("C"));
        QVERIFY(!r.cards[3].card); // cut off before END
    }

    void wholeFileErrors_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("error");
        QTest::newRow("nothing") << QByteArray() << int(ParseError::Empty);
        QTest::newRow("blank lines and a BOM") << QByteArray("\xef\xbb\xbf\r\n \n") << int(ParseError::Empty);
        QTest::newRow("an iCalendar file")
            << QByteArray("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n") << int(ParseError::NotVCard);
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10) << int(ParseError::NotVCard);
        QTest::newRow("one broken card")
            << QByteArray("BEGIN:VCARD\nFN;X=\"open:v\nEND:VCARD\n") << int(ParseError::BadCard);
    }
    void wholeFileErrors()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, error);
        QCOMPARE(int(parse(std::string_view(bytes.constData(), std::size_t(bytes.size()))).error), error);
    }

    void birthdayForms_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<std::optional<PartialDate>>("date");
        QTest::newRow("basic") << QByteArray("BDAY:19700310") << ymd(1970, 3, 10);
        QTest::newRow("extended") << QByteArray("BDAY:1970-03-10") << ymd(1970, 3, 10);
        QTest::newRow("date-time UTC, not shifted")
            << QByteArray("BDAY:1955-07-19T00:00:00Z") << ymd(1955, 7, 19);
        QTest::newRow("date-time with offset")
            << QByteArray("BDAY:1955-07-19T23:30:00-05:00") << ymd(1955, 7, 19);
        QTest::newRow("VALUE=date") << QByteArray("BDAY;VALUE=date:1980-01-02") << ymd(1980, 1, 2);
        QTest::newRow("4.0 no year") << QByteArray("BDAY:--0310") << md(3, 10);
        QTest::newRow("3.0 no year") << QByteArray("BDAY:--03-10") << md(3, 10);
        QTest::newRow("no year, 29 February") << QByteArray("BDAY:--0229") << md(2, 29);
        QTest::newRow("Apple omitted year")
            << QByteArray("BDAY;X-APPLE-OMIT-YEAR=1604:1604-03-10") << md(3, 10);
        QTest::newRow("Apple omit-year names another year")
            << QByteArray("BDAY;X-APPLE-OMIT-YEAR=1604:1972-03-10") << ymd(1972, 3, 10);
        QTest::newRow("Apple omitted year, 29 February")
            << QByteArray("BDAY;X-APPLE-OMIT-YEAR=1604:1604-02-29") << md(2, 29);
        QTest::newRow("Apple omitted year, basic form")
            << QByteArray("BDAY;X-APPLE-OMIT-YEAR=1604;VALUE=date:16040310") << md(3, 10);
        QTest::newRow("Google's text day") << QByteArray("BDAY;VALUE=text:--0414") << md(4, 14);
        QTest::newRow("Google's text day, extended") << QByteArray("BDAY;VALUE=text:--04-14") << md(4, 14);
        QTest::newRow("Evolution's year 0000") << QByteArray("BDAY:0000-03-10") << md(3, 10);
        QTest::newRow("Evolution's year 0000, 29 February") << QByteArray("BDAY:00000229") << md(2, 29);
        QTest::newRow("leap day in a leap year") << QByteArray("BDAY:2000-02-29") << ymd(2000, 2, 29);
        QTest::newRow("VALUE=text") << QByteArray("BDAY;VALUE=text:circa 1800")
                                    << std::optional<PartialDate>();
        QTest::newRow("text that starts like a day")
            << QByteArray("BDAY;VALUE=text:--spring") << std::optional<PartialDate>();
        QTest::newRow("VALUE=TEXT with a date")
            << QByteArray("BDAY;VALUE=TEXT:1970-03-10") << std::optional<PartialDate>();
        QTest::newRow("month 31") << QByteArray("BDAY:19723101") << std::optional<PartialDate>();
        QTest::newRow("30 February") << QByteArray("BDAY:1970-02-30") << std::optional<PartialDate>();
        QTest::newRow("29 February, common year")
            << QByteArray("BDAY:1900-02-29") << std::optional<PartialDate>();
        QTest::newRow("day 0") << QByteArray("BDAY:--0300") << std::optional<PartialDate>();
        QTest::newRow("year only") << QByteArray("BDAY:1985") << std::optional<PartialDate>();
        QTest::newRow("year and month") << QByteArray("BDAY:1985-04") << std::optional<PartialDate>();
        QTest::newRow("letters") << QByteArray("BDAY:19a0-03-10") << std::optional<PartialDate>();
        QTest::newRow("empty") << QByteArray("BDAY:") << std::optional<PartialDate>();
    }
    void birthdayForms()
    {
        QFETCH(QByteArray, line);
        QFETCH(std::optional<PartialDate>, date);
        const Card card = onlyCard(bdayLine(line.toStdString()));
        QCOMPARE(parseBirthday(*card.find("BDAY")), date);
    }

    void birthdayWrittenInTheCardsVersion()
    {
        QCOMPARE(formatBirthday(Version::V30, {5, 3, 1970}), std::string("1970-03-05"));
        QCOMPARE(formatBirthday(Version::V30, {5, 3, std::nullopt}), std::string("--03-05"));
        QCOMPARE(formatBirthday(Version::V40, {5, 3, 1970}), std::string("19700305"));
        QCOMPARE(formatBirthday(Version::V40, {5, 3, std::nullopt}), std::string("--0305"));
        QCOMPARE(formatBirthday(Version::V21, {5, 3, 1970}), std::string("19700305"));
    }

    void birthdayInTheCardsOwnForm_data()
    {
        QTest::addColumn<QByteArray>("card"); // the card's version and BDAY lines
        QTest::addColumn<std::optional<PartialDate>>("date");
        QTest::addColumn<QByteArray>("written");

        const QByteArray v30("VERSION:3.0\r\n");
        const QByteArray v40("VERSION:4.0\r\n");
        const QByteArray apple = v30 + "BDAY;X-APPLE-OMIT-YEAR=1604:1604-07-19\r\n";
        QTest::newRow("4.0, no year") << v40 + "BDAY:19800229\r\n" << md(3, 15) << QByteArray("BDAY:--0315");
        QTest::newRow("4.0, Google's text form") << v40 + "BDAY;VALUE=text:--0414\r\n"
                                                 << md(4, 15) << QByteArray("BDAY:--0415");
        QTest::newRow("3.0, none before") << v30 << md(3, 15) << QByteArray("BDAY:--03-15");
        QTest::newRow("2.1") << QByteArray("VERSION:2.1\r\n") << md(3, 15) << QByteArray("BDAY:--0315");
        QTest::newRow("3.0 that used Apple's form keeps it")
            << apple << md(3, 15) << QByteArray("BDAY;X-APPLE-OMIT-YEAR=1604:1604-03-15");
        QTest::newRow("Apple's form, 29 February")
            << apple << md(2, 29) << QByteArray("BDAY;X-APPLE-OMIT-YEAR=1604:1604-02-29");
        QTest::newRow("Apple's form, a year given")
            << apple << ymd(1960, 7, 19) << QByteArray("BDAY:1960-07-19");
        QTest::newRow("4.0 with Apple's parameter") << v40 + "BDAY;X-APPLE-OMIT-YEAR=1604:16040719\r\n"
                                                    << md(3, 15) << QByteArray("BDAY:--0315");
        QTest::newRow("3.0, a year") << v30 + "BDAY:--03-15\r\n"
                                     << ymd(1985, 3, 15) << QByteArray("BDAY:1985-03-15");
    }
    void birthdayInTheCardsOwnForm()
    {
        QFETCH(QByteArray, card);
        QFETCH(std::optional<PartialDate>, date);
        QFETCH(QByteArray, written);
        Card c = onlyCard("BEGIN:VCARD\r\n" + card.toStdString() + "FN:X\r\nEND:VCARD\r\n");
        setBirthday(c, *date);
        const std::string text = write(c);
        QVERIFY2(text.find("\r\n" + written.toStdString() + "\r\n") != std::string::npos, text.c_str());
        QCOMPARE(c.findAll("BDAY").size(), std::size_t(1));
        // Read back as the same date.
        QCOMPARE(parseBirthday(*onlyCard(text).find("BDAY")), date);
    }

    void untouchedCardsWriteBackByteForByte_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("google") << QByteArray("google-3.0.vcf");
        QTest::newRow("apple") << QByteArray("apple-3.0.vcf");
        QTest::newRow("outlook") << QByteArray("outlook-2.1.vcf");
        QTest::newRow("nextcloud") << QByteArray("nextcloud-4.0.vcf");
    }
    void untouchedCardsWriteBackByteForByte()
    {
        QFETCH(QByteArray, file);
        std::string bytes = fixture(file.constData());
        if (bytes.starts_with("\xef\xbb\xbf"))
            bytes.erase(0, 3);
        std::string written;
        for (const CardResult &c : parse(bytes).cards)
            written += write(*c.card);
        QCOMPARE(QByteArray::fromStdString(written), QByteArray::fromStdString(bytes));
    }

    void blankAndSoftBreakLinesSurviveAWriteBack()
    {
        // Found by the fuzzer: a quoted-printable soft break right before a blank line.
        const std::string text = "BEGIN:VCARD\nVERSION:2.1\nNOTE;ENCODING=QUOTED-PRINTABLE:ab=\n\n"
                                 "END:VCARDX\nFN:A\n\nEND:VCARD\n";
        const Card card = onlyCard(text);
        QCOMPARE(write(card), text);
        QCOMPARE(textValue(*card.find("NOTE")), std::string("ab"));
        QCOMPARE(card.find("END")->rawValue, std::string("VCARDX"));
        QCOMPARE(onlyCard(write(card)).lines.size(), card.lines.size());

        // An empty line ended by LF, then a folded-looking line, in a card whose own line end is CR.
        const Card mixed = onlyCard("BEGIN:VCARD\r\nVERSION:3.0\rX:1\n\n FN:A\rEND:VCARD\r");
        QCOMPARE(mixed.lineEnd, std::string("\r"));
        QCOMPARE(textValue(*mixed.find("X")), std::string("1"));
        QCOMPARE(textValue(*mixed.find("FN")), std::string("A"));
        const Card again = onlyCard(write(mixed));
        QCOMPARE(again.lines.size(), mixed.lines.size());
        QCOMPARE(textValue(*again.find("X")), std::string("1"));
    }

    void changingOnePropertyKeepsTheOthers()
    {
        std::string bytes = fixture("apple-3.0.vcf");
        Card card = *parse(bytes).cards[0].card;
        card.setText("FN", "Jörg Müller-Lüdenscheidt, Sr.");
        card.setRawValue("BDAY", "1961-07-19");
        const std::string written = write(card);
        QVERIFY(written.find("FN:Jörg Müller-Lüdenscheidt\\, Sr.\n") != std::string::npos);
        QVERIFY(written.find("BDAY;X-APPLE-OMIT-YEAR=1604:1961-07-19\n") != std::string::npos);
        // Every other line as it was, in its place.
        const std::string original(bytes.substr(0, bytes.find("END:VCARD") + 10));
        for (const char *kept :
             {"ORG:Müller & Söhne;\n", "item1.EMAIL;type=INTERNET;type=pref:joerg@example.com\n",
              "item1.X-ABLabel:_$!<Other>!$_\n", "N:Müller;Jörg;;;\n"})
            QVERIFY2(written.find(kept) != std::string::npos, kept);
        QCOMPARE(written.size() - written.find("item2.ADR"), original.size() - original.find("item2.ADR"));

        Card legacy = *parse(fixture("outlook-2.1.vcf")).cards[0].card;
        legacy.setText("FN", "Jürgen Weiß");
        const std::string legacyText = write(legacy);
        QVERIFY(legacyText.find("FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen Wei=C3=9F\r\n") !=
                std::string::npos);
        QCOMPARE(textValue(*parse(legacyText).cards[0].card->find("FN")), std::string("Jürgen Weiß"));
    }

    void newCardParsesBack()
    {
        Card card = newCard();
        card.setText("FN", "Anna; B, \\ C\nD");
        card.setComponents("N", {"B", "Anna;x", "", "", ""});
        card.add("URL", "https://example.org/a,b");
        const std::string longNote(300, 'x');
        card.setText("NOTE", "ü" + longNote + "ö");
        const std::string written = write(card);
        QVERIFY(written.starts_with("BEGIN:VCARD\r\nVERSION:3.0\r\n"));
        QVERIFY(written.ends_with("END:VCARD\r\n"));
        std::size_t start = 0;
        while (start < written.size()) {
            const std::size_t end = written.find("\r\n", start);
            QVERIFY(end - start <= 75);
            start = end + 2;
        }
        const Card back = onlyCard(written);
        QCOMPARE(textValue(*back.find("FN")), std::string("Anna; B, \\ C\nD"));
        QCOMPARE(components(*back.find("N"))[1], std::string("Anna;x"));
        QCOMPARE(textValue(*back.find("NOTE")), "ü" + longNote + "ö");
        QCOMPARE(back.find("URL")->rawValue, std::string("https://example.org/a,b"));
    }

    void editorLineRule()
    {
        static constexpr char text[] = "a\r\nb\rc\nd\0e\xe2\x80\xa8"
                                       "f\xe2\x80\xa9g";
        QCOMPARE(singleLine(std::string_view(text, sizeof text - 1)), std::string("a b c de f g"));
    }
};

QTEST_APPLESS_MAIN(TestVCard)
#include "test_vcard.moc"
