// The toolkit's own texts in Russian: Qt's catalogue found in its translations folder and
// installed, so the file dialog and the print preview speak Russian; a folder without it
// installs nothing.
#include "TestSupport.h"
#include "ui/Unit_QtTranslation.h"
#include <QFileDialog>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {
bool Cyrillic(const QString& text)
{
    return text.contains(QRegularExpression("[А-Яа-я]"));
}
} // namespace

class TestQtTranslation : public QObject {
    Q_OBJECT
private slots:
    void missingCatalogueInstallsNothing()
    {
        QTemporaryDir empty;
        QVERIFY(!InstallQtTranslation(empty.path()));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QString("Look in:"));
    }

    void toolkitDialogsSpeakRussian()
    {
        QVERIFY(InstallQtTranslation());
        for (const auto& [context, text] :
             std::initializer_list<std::pair<const char*, const char*>>{{"QFileDialog", "Look in:"},
                                                                        {"QFileDialog", "File &name:"},
                                                                        {"QFileDialog", "&Choose"},
                                                                        {"QPrintPreviewDialog", "Next page"},
                                                                        {"QPrintPreviewDialog", "Print"},
                                                                        {"QPrintDialog", "Print"}}) {
            const QString translated = QCoreApplication::translate(context, text);
            QVERIFY2(Cyrillic(translated), qPrintable(QString("%1: %2 -> %3").arg(context, text, translated)));
        }
        // The toolkit's own file dialog, as the settings window opens it.
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        auto* lookIn = dialog.findChild<QLabel*>("lookInLabel");
        QVERIFY(lookIn);
        QVERIFY2(Cyrillic(lookIn->text()), qPrintable(lookIn->text()));
    }
};

VELTA_TEST_MAIN(TestQtTranslation)
#include "test_qt_translation.moc"
