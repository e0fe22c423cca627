#include "Broker.h"
#include "publish/MqttPublisher.h"
#include "publish/PublishSettings.h"
#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kst;
using namespace kst::test;

namespace {

QByteArray Reading(int i)
{
    return QStringLiteral("{\"time\":\"2026-12-07T01:00:%1.000\",\"value\":%2,\"unit\":\"V\"}")
        .arg(i % 60, 2, 10, QLatin1Char('0'))
        .arg(i)
        .toUtf8();
}

MqttTarget Target(int port)
{
    MqttTarget target;
    target.host = QStringLiteral("127.0.0.1");
    target.port = port;
    target.prefix = QStringLiteral("kst/lab/ttyUSB0");
    return target;
}

std::unique_ptr<MqttPublisher> StartPublisher(const MqttTarget &target, const QString &queue)
{
    auto publisher = std::make_unique<MqttPublisher>(
        target, PublisherIdentity{"/dev/ttyUSB0", "kst-log", "0.1"});
    QString error;
    if (!publisher->Start(queue, 1000000, &error))
        qWarning() << error;
    return publisher;
}

// The readings as a consumer sees them after dropping repeated seq numbers; false when one
// is missing, out of order or not the object that was published.
bool AllArrived(const std::vector<Received> &messages, int count)
{
    qint64 last = 0;
    for (const Received &m : messages) {
        const qint64 seq = QJsonDocument::fromJson(m.payload).object().value("seq").toInteger();
        if (seq <= last) // a repeat
            continue;
        if (seq != last + 1 ||
            m.payload != Reading(seq - 1).chopped(1) + ",\"seq\":" + QByteArray::number(seq) + "}")
            return false;
        last = seq;
    }
    return last == count;
}

} // namespace

class TestMqttPublish : public QObject {
    Q_OBJECT
private slots:
    void addressesAndPrefix_data();
    void addressesAndPrefix();
    void queueOnDisk();
    void deliversThroughOutages_data();
    void deliversThroughOutages();
    void tlsVerifiesTheBroker_data();
    void tlsVerifiesTheBroker();
    void lastWillWhenTheLoggerIsKilled();
    void testsTheBroker_data();
    void testsTheBroker();
    void passwordMakesSettingsPrivate_data();
    void passwordMakesSettingsPrivate();
};

void TestMqttPublish::addressesAndPrefix_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("parsed"); // tls host port user prefix, or the error's start

    QTest::newRow("plain") << "mqtt://broker.lab/kst/bench1"
                           << "0 broker.lab 1883  kst/bench1";
    QTest::newRow("tls, user, port") << "mqtts://ann@broker:9000/a/b/"
                                     << "1 broker 9000 ann a/b";
    QTest::newRow("default prefix") << "mqtts://broker"
                                    << "1 broker 8883  ";
    QTest::newRow("password refused") << "mqtt://ann:secret@broker/x"
                                      << "mqtt://ann@broker/x: a password";
    QTest::newRow("wildcard refused") << "mqtt://broker/a/#"
                                      << "mqtt://broker/a/#: a topic";
    QTest::newRow("other scheme") << "http://broker/x"
                                  << "http://broker/x: not a broker";
}

void TestMqttPublish::addressesAndPrefix()
{
    QFETCH(QString, url);
    QFETCH(QString, parsed);
    QString error;
    const auto target = ParseMqttUrl(url, &error);
    if (target)
        QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(int(target->tls))
                     .arg(target->host)
                     .arg(target->port)
                     .arg(target->user, target->prefix),
                 parsed);
    else
        QVERIFY2(error.startsWith(parsed), qPrintable(error));
    QCOMPARE(DefaultMqttPrefix("lab", "/dev/serial/by-id/usb-FTDI+1#2"),
             "kst/lab/serial_by-id_usb-FTDI_1_2");
}

// Sequence numbers and unacknowledged records survive a reopen, a half-written record is cut,
// and a full queue drops its oldest.
void TestMqttPublish::queueOnDisk()
{
    QTemporaryDir dir;
    {
        ReadingQueue queue;
        QVERIFY(queue.Open(dir.path(), 5, nullptr));
        for (int i = 0; i < 8; ++i)
            QVERIFY(queue.Append(Reading(i), nullptr));
        QCOMPARE(queue.Dropped(), 3u);
        QCOMPARE(queue.Size(), 5);
        QVERIFY(queue.Acknowledge(2, nullptr));
    }
    QFile segment(dir.filePath("queue-00000001.seg"));
    QVERIFY(segment.open(QIODevice::Append));
    segment.write(QByteArray("\x40\0\0\0\x09\0\0\0\0\0\0\0{\"ti", 17)); // died mid-append
    segment.close();
    ReadingQueue queue;
    QVERIFY(queue.Open(dir.path(), 5, nullptr));
    QCOMPARE(queue.Size(), 3);
    QCOMPARE(queue.At(0).seq, 6u);
    QCOMPARE(queue.At(2).payload, Reading(7));
    QCOMPARE(queue.NextSeq(), 9u);
    QVERIFY(queue.Append(Reading(8), nullptr));
    QCOMPARE(queue.At(3).payload, Reading(8));
}

void TestMqttPublish::deliversThroughOutages_data()
{
    QTest::addColumn<bool>("restartPublisher");
    QTest::newRow("broker away for 10 s mid-stream") << false;
    QTest::newRow("publisher restarted with readings queued") << true;
}

void TestMqttPublish::deliversThroughOutages()
{
    QFETCH(bool, restartPublisher);
    Broker broker;
    QVERIFY(broker.Start());
    Subscriber subscriber(broker.Port());
    QTemporaryDir queue;
    auto publisher = StartPublisher(Target(broker.Port()), queue.path());
    QTRY_VERIFY_WITH_TIMEOUT(publisher->Connected(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!subscriber.On("kst/lab/ttyUSB0/status").empty(), 15000);
    publisher->SetUnit("V");

    int n = 0;
    const auto publish = [&](int count) {
        for (int i = 0; i < count; ++i, ++n) {
            QVERIFY(publisher->Publish(Reading(n), nullptr));
            QTest::qWait(5);
        }
    };
    publish(40);
    broker.Stop();
    publish(40);
    if (restartPublisher) {
        publisher->Stop();
        publisher.reset();
        publisher = StartPublisher(Target(broker.Port()), queue.path());
        QVERIFY(publisher->Queued() >= 40);
        publisher->SetUnit("V");
    }
    QTest::qWait(10000);
    QVERIFY(broker.Start());
    publish(40);
    QTRY_VERIFY_WITH_TIMEOUT(AllArrived(subscriber.On("kst/lab/ttyUSB0/reading"), n), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(publisher->Queued(), 0, 15000);

    const QJsonObject status =
        QJsonDocument::fromJson(subscriber.On("kst/lab/ttyUSB0/status").back().payload).object();
    QCOMPARE(status, QJsonObject({{"status", "online"},
                                  {"device", "/dev/ttyUSB0"},
                                  {"program", "kst-log"},
                                  {"version", "0.1"},
                                  {"unit", "V"}}));
}

void TestMqttPublish::tlsVerifiesTheBroker_data()
{
    QTest::addColumn<bool>("rightCa");
    QTest::newRow("the broker's CA") << true;
    QTest::newRow("another CA") << false;
}

void TestMqttPublish::tlsVerifiesTheBroker()
{
    QFETCH(bool, rightCa);
    QTemporaryDir dir;
    const QString tls = MakeCertificates(dir.path());
    QVERIFY(!tls.isEmpty());
    Broker broker(tls);
    QVERIFY(broker.Start());

    MqttTarget target = Target(broker.Port());
    target.tls = true;
    target.host = "localhost";
    target.caFile = dir.filePath(rightCa ? "ca.crt" : "other.crt");
    MqttPublisher publisher(target, {"/dev/ttyUSB0", "kst-log", "0.1"});
    QSignalSpy errors(&publisher, &MqttPublisher::Error);
    QVERIFY(publisher.Start(dir.filePath("queue"), 100, nullptr));
    if (rightCa) {
        QTRY_VERIFY_WITH_TIMEOUT(publisher.Connected(), 15000);
        QVERIFY(publisher.Publish(Reading(0), nullptr));
        QTRY_COMPARE_WITH_TIMEOUT(publisher.Queued(), 0, 15000);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 15000);
        const QString error = errors.first().first().toString();
        QVERIFY2(error.contains("certificate"), qPrintable(error));
        QVERIFY(!publisher.Connected());
    }
}

// kst-log publishing a virtual meter: readings arrive as the same JSON objects it prints, and when
// the process is killed the broker marks it offline.
void TestMqttPublish::lastWillWhenTheLoggerIsKilled()
{
    Broker broker;
    QVERIFY(broker.Start());
    Subscriber subscriber(broker.Port());
    QTemporaryDir dir;
    const QString bin = QCoreApplication::applicationDirPath();
    QProcess meter;
    meter.start(bin + "/kst-meter-sim",
                {"--wave", "ramp", "--rate", "20", "--path-file", dir.filePath("path")});
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(dir.filePath("path")).size() > 0; }, 15000));
    QFile pathFile(dir.filePath("path"));
    QVERIFY(pathFile.open(QIODevice::ReadOnly));
    const QString device = QString::fromUtf8(pathFile.readAll()).trimmed();

    QProcess logger;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", dir.path());
    logger.setProcessEnvironment(environment);
    logger.start(bin + "/kst-log",
                 {"--device", device, "--json", "--mqtt",
                  QStringLiteral("mqtt://127.0.0.1:%1/lab/m1").arg(broker.Port())});
    QTRY_VERIFY_WITH_TIMEOUT(subscriber.On("lab/m1/reading").size() >= 10, 20000);
    logger.kill();
    QVERIFY(logger.waitForFinished(10000));
    QTRY_COMPARE_WITH_TIMEOUT(QJsonDocument::fromJson(subscriber.On("lab/m1/status").back().payload)
                                  .object()
                                  .value("status")
                                  .toString(),
                              QStringLiteral("offline"), 20000);
    meter.kill();
    meter.waitForFinished();

    // What was printed is what was published, seq added, in order from 1.
    const QList<QByteArray> printed = logger.readAllStandardOutput().split('\n');
    const std::vector<Received> received = subscriber.On("lab/m1/reading");
    QVERIFY(printed.size() > 10 && received.size() >= 10);
    for (size_t i = 0; i < received.size() && qsizetype(i) < printed.size() - 1; ++i)
        QCOMPARE(received[i].payload, printed[qsizetype(i)].chopped(1) +
                                          ",\"seq\":" + QByteArray::number(qint64(i) + 1) + "}");
}

void TestMqttPublish::testsTheBroker_data()
{
    QTest::addColumn<QString>("broker"); // its settings; "none": nothing listens
    QTest::addColumn<QString>("said");
    QTest::newRow("subscribed") << ""
                                << "connected and subscribed to kst/lab/ttyUSB0/status";
    QTest::newRow("refused") << "allow_anonymous false"
                             << "refused: Connection Refused: not au";
    QTest::newRow("nothing listening") << "none"
                                       << "cannot connect: Connection refused";
    QTest::newRow("another CA") << "tls"
                                << "cannot connect: TLS failed";
}

void TestMqttPublish::testsTheBroker()
{
    QFETCH(QString, broker);
    QFETCH(QString, said);
    QTemporaryDir dir;
    Broker server(broker == "tls" ? MakeCertificates(dir.path()) : broker);
    QVERIFY(broker == "none" || server.Start());
    MqttTarget target = Target(server.Port());
    if (broker == "tls") // checked against a CA that did not sign the broker's certificate
        target = {
            true, "localhost", server.Port(), {}, {}, target.prefix, dir.filePath("other.crt")};
    const MqttBrokerTest result = TestMqttBroker(target, 10000);
    QVERIFY2(result.text.contains(said), qPrintable(result.text));
    QCOMPARE(result.ok, broker.isEmpty());
}

// The password is kept in the settings file, which then only its owner may read, also after
// the program writes other settings.
void TestMqttPublish::passwordMakesSettingsPrivate_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("others"); // what group and others may do
    QTest::newRow("no password") << "" << int(QFile::ReadGroup | QFile::ReadOther);
    QTest::newRow("password") << "s3cret" << 0;
}

void TestMqttPublish::passwordMakesSettingsPrivate()
{
    QFETCH(QString, password);
    QFETCH(int, others);
    test::TestEnvironment env;
    QSettings("KST").setValue("setting/comport", "2"); // a file made as any other
    const PublishSettings written{true, "mqtts://a@b/lab", "bob", password, "/ca.pem", "x", 5};
    QString error;
    QVERIFY(WritePublishSettings(written, &error));
    QSettings("KST").setValue("setting/comport", "3");
    QCOMPARE(ReadPublishSettings(), written);
    const QFile::Permissions notOwner =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    QCOMPARE(int(QFile::permissions(QSettings("KST").fileName()) & notOwner), others);
}

QTEST_GUILESS_MAIN(TestMqttPublish)
#include "tst_mqttpublish.moc"
