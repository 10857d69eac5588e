#include "platform/DomainName.h"

#include <QHostInfo>
#include <QtTest>

// The local domain name is the one Qt's network module gives, which the machine identity was first built from.
// The resolver reads its configuration once per process: LOCALDOMAIN is set before the first question.
class tst_DomainName : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void firstSearchEntryInUnicode();
};

void tst_DomainName::initTestCase()
{
    qputenv("LOCALDOMAIN", "xn--bcher-kva.de second.example");
}

void tst_DomainName::firstSearchEntryInUnicode()
{
    const QString cName = Platform::localDomainName();
    QCOMPARE(cName, QString::fromUtf8("bücher.de"));
    QCOMPARE(cName, QHostInfo::localDomainName());
}

QTEST_GUILESS_MAIN(tst_DomainName)
#include "tst_domainname.moc"
