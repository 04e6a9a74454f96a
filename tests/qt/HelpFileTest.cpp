// Which help F1 shows: the .HLP file beside the executable first, else the
// installed HTML help page, else nothing (the dialog then reports it).
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "qt/HelpFile.h"

namespace {

void Touch(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

}  // namespace

class HelpFileTest : public QObject {
    Q_OBJECT

private slots:
    void helpPageIsInstalledBesideBin_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("page");
        QTest::newRow("/usr") << "/usr/bin" << "/usr/share/doc/quorvel/quorvel.html";
        QTest::newRow("/usr/local") << "/usr/local/bin" << "/usr/local/share/doc/quorvel/quorvel.html";
        QTest::newRow("trailing slash") << "/opt/q/bin/" << "/opt/q/share/doc/quorvel/quorvel.html";
    }
    void helpPageIsInstalledBesideBin() {
        QFETCH(QString, folder);
        QFETCH(QString, page);
        QCOMPARE(quorvel::qt::HelpPagePath(folder), page);
    }

    void lookupOrder_data() {
        QTest::addColumn<bool>("helpFileExists");
        QTest::addColumn<bool>("pageExists");
        QTest::addColumn<QString>("opens");
        QTest::newRow("both: the help file") << true << true << "bin/quorvel.HLP";
        QTest::newRow("only the help file") << true << false << "bin/quorvel.HLP";
        QTest::newRow("only the page") << false << true << "share/doc/quorvel/quorvel.html";
        QTest::newRow("neither") << false << false << "";
    }
    void lookupOrder() {
        QFETCH(bool, helpFileExists);
        QFETCH(bool, pageExists);
        QFETCH(QString, opens);
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
        QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("share/doc/quorvel")));
        const QString helpFile = prefix.filePath(QStringLiteral("bin/quorvel.HLP"));
        const QString page = quorvel::qt::HelpPagePath(prefix.filePath(QStringLiteral("bin")));
        if (helpFileExists) Touch(helpFile);
        if (pageExists) Touch(page);
        QCOMPARE(quorvel::qt::HelpToOpen(helpFile, page), opens.isEmpty() ? QString() : prefix.filePath(opens));
    }

    // A folder by the help file's name is no help file.
    void folderIsNoHelpFile() {
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin/quorvel.HLP")));
        QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("share/doc/quorvel/quorvel.html")));
        const QString helpFile = prefix.filePath(QStringLiteral("bin/quorvel.HLP"));
        QCOMPARE(quorvel::qt::HelpToOpen(helpFile, quorvel::qt::HelpPagePath(prefix.filePath(QStringLiteral("bin")))),
                 QString());
        QVERIFY(!quorvel::qt::OpenHelpFile(helpFile));
    }
};

QTEST_GUILESS_MAIN(HelpFileTest)
#include "HelpFileTest.moc"
