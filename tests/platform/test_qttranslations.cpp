// Qt's own dialogs in the interface's language: the translation installed for
// a locale replaces the one before, and English leaves Qt's own texts.
#include "platform/qttranslations.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>

namespace {

QString cancelText()
{
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

} // namespace

class TestQtTranslations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void standardButtons_data();
    void standardButtons();
    void fileChooserInGerman();
};

void TestQtTranslations::standardButtons_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("cancel");

    QTest::newRow("German") << "de" << true << "Abbrechen";
    QTest::newRow("French") << "fr" << true << "Annuler";
    QTest::newRow("Spanish") << "es" << true << "Cancelar";
    QTest::newRow("Italian") << "it" << true << "Annulla";
    QTest::newRow("Dutch") << "nl" << true << "Annuleren";
    QTest::newRow("Polish") << "pl" << true << "Anuluj";
    QTest::newRow("Brazilian Portuguese") << "pt_BR" << true << "Cancelar";
    QTest::newRow("English after German") << "en" << false << "&Cancel";
    QTest::newRow("no locale") << "" << false << "&Cancel";
    QTest::newRow("one Qt has no texts for") << "tlh" << false << "&Cancel";
}

void TestQtTranslations::standardButtons()
{
    QFETCH(QString, locale);
    QFETCH(bool, installed);
    QFETCH(QString, cancel);
    // Each row starts from another language, so a translation left behind shows.
    QVERIFY(gw::platform::useQtTranslations(QStringLiteral("de")));
    QCOMPARE(gw::platform::useQtTranslations(locale), installed);
    QCOMPARE(cancelText().remove(u'&'), cancel.remove(u'&'));
}

void TestQtTranslations::fileChooserInGerman()
{
    QVERIFY(gw::platform::useQtTranslations(QStringLiteral("de")));
    QFileDialog chooser(nullptr, QStringLiteral("Bild wählen"));
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.resize(640, 420);
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    QStringList captions;
    for (const QPushButton *button : chooser.findChildren<QPushButton *>())
        captions << button->text();
    QVERIFY2(captions.contains(QStringLiteral("Abbrechen")), qPrintable(captions.join(u',')));
    gw::platform::useQtTranslations(QStringLiteral("en"));
}

QTEST_MAIN(TestQtTranslations)
#include "test_qttranslations.moc"
