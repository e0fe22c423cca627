#include "Broker.h"
#include "publish/PublishLink.h"
#include "publish/PublishSettings.h"
#include "support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/mount.h>
#include <sys/prctl.h>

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

// Intervals short enough that no test waits on the program's own pace: retries from 50 ms up to
// 200 ms, housekeeping every 100 ms, 30 s keep-alive, 10 s to stop, drops told every 200 ms.
const MqttTimings Fast{50, 200, 100, 30, 10000, 200};

std::unique_ptr<MqttPublisher> StartPublisher(const MqttTarget &target, const QString &queue,
                                              qsizetype capacity = 1000000)
{
    auto publisher = std::make_unique<MqttPublisher>(
        target, PublisherIdentity{"/dev/ttyUSB0", "kst-log", "0.1"}, Fast);
    if (const Status started = publisher->Start(queue, capacity); !started)
        qWarning() << started.Reason();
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

// The virtual meter on a pty of its own, and kst-log logging it with `arguments`, its data folder
// in dir.
void StartLogger(const QTemporaryDir &dir, QProcess &meter, QProcess &logger,
                 const QStringList &arguments)
{
    const QString bin = QCoreApplication::applicationDirPath();
    meter.start(bin + "/kst-meter-sim",
                {"--wave", "ramp", "--rate", "20", "--path-file", dir.filePath("path")});
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(dir.filePath("path")).size() > 0; }, 15000));
    QFile pathFile(dir.filePath("path"));
    QVERIFY(pathFile.open(QIODevice::ReadOnly));
    const QString device = QString::fromUtf8(pathFile.readAll()).trimmed();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", dir.path());
    environment.insert("XDG_DATA_HOME", dir.filePath("data"));
    logger.setProcessEnvironment(environment);
    logger.start(bin + "/kst-log", QStringList{"--device", device} + arguments);
}

} // namespace

class TestMqttPublish : public QObject {
    Q_OBJECT
private slots:
    void addressesAndPrefix_data();
    void addressesAndPrefix();
    void queueOnDisk();
    void backlogComesBackInOrder();
    void deliversThroughOutages_data();
    void deliversThroughOutages();
    void refusedReadingStaysQueued();
    void fullDiskKeepsPublishing();
    void droppedReadingsAreCounted();
    void offlineIsTheLastWord();
    void lastWillWhenTheLoggerIsKilled();
    void statusText_data();
    void statusText();
    void setRunWaitsForTheBroker_data();
    void setRunWaitsForTheBroker();
    void testsTheBroker_data();
    void testsTheBroker();
    void passwordMakesSettingsPrivate_data();
    void passwordMakesSettingsPrivate();
};

void TestMqttPublish::addressesAndPrefix_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("parsed"); // tls host port user prefix, or part of the error

    QTest::newRow("plain") << "mqtt://broker.lab/kst/bench1"
                           << "0 broker.lab 1883  kst/bench1";
    QTest::newRow("tls, user, port") << "mqtts://ann@broker:9000/a/b/"
                                     << "1 broker 9000 ann a/b";
    QTest::newRow("default prefix") << "mqtts://broker"
                                    << "1 broker 8883  ";
    QTest::newRow("password refused") << "mqtt://ann:secret@broker/x"
                                      << "mqtt://ann@broker/x: a password";
    QTest::newRow("other scheme") << "http://broker/x"
                                  << "http://broker/x: not a broker";
    QTest::newRow("wildcard") << "mqtt://broker/a/#"
                              << "mqtt://broker/a/#: a topic prefix cannot hold '#'";
    QTest::newRow("%23") << "mqtt://broker/a/%23"
                         << "cannot hold '+' or '#'";
    QTest::newRow("%2B") << "mqtt://broker/%2b/b"
                         << "cannot hold '+' or '#'";
    QTest::newRow("$") << "mqtt://broker/$SYS/x"
                       << "cannot begin with '$'";
    QTest::newRow("empty level") << "mqtt://broker/a//b"
                                 << "empty level";
    QTest::newRow("..") << "mqtt://broker/a/%2E%2E/b"
                        << "level \".\" or \"..\"";
    QTest::newRow("NUL") << "mqtt://broker/a%00b"
                         << "NUL";
}

void TestMqttPublish::addressesAndPrefix()
{
    QFETCH(QString, url);
    QFETCH(QString, parsed);
    const Result<MqttTarget> target = ParseMqttUrl(url);
    if (target)
        QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(int(target->tls))
                     .arg(target->host)
                     .arg(target->port)
                     .arg(target->user, target->prefix),
                 parsed);
    else
        QVERIFY2(target.Reason().contains(parsed), qPrintable(target.Reason()));
    QCOMPARE(DefaultMqttPrefix("lab", "/dev/serial/by-id/usb-FTDI+1#2"),
             "kst/lab/serial_by-id_usb-FTDI_1_2");
    // Whatever the prefix, its queue stays in the queue root.
    QCOMPARE(MqttQueueFolder("/d", "kst/lab/ttyUSB0"), "/d/mqtt-queue/kst_lab_ttyUSB0");
    for (const QString &prefix : QStringList{"..", ".", "../x", "a%2f..", QString(QChar(0))})
        QVERIFY2(QDir::cleanPath(MqttQueueFolder("/d", prefix)).startsWith("/d/mqtt-queue/"),
                 qPrintable(MqttQueueFolder("/d", prefix)));
}

// Sequence numbers and unacknowledged records survive a reopen, a half-written record is cut,
// and a full queue drops its oldest with its files kept within its limit.
void TestMqttPublish::queueOnDisk()
{
    QTemporaryDir dir;
    {
        ReadingQueue queue;
        QVERIFY(queue.Open(dir.path(), 100).Ok());
        for (int i = 0; i < 3000; ++i)
            QVERIFY(queue.Append(Reading(i)).Ok());
        QCOMPARE(queue.Dropped(), 2900u);
        QCOMPARE(queue.At(0)->payload, Reading(2900));
        QVERIFY(queue.Acknowledge(2).Ok());
        // A record is its payload and a 12-byte header; a segment more than the limit at most.
        qint64 bytes = 0;
        for (const QFileInfo &file : QDir(dir.path()).entryInfoList(QDir::Files))
            bytes += file.size();
        QVERIFY2(bytes <= (100 + 100 / 8) * (12 + Reading(2999).size()) + 32,
                 qPrintable(QString::number(bytes)));
    }
    QStringList segments = QDir(dir.path()).entryList({"queue-*.seg"}, QDir::Files, QDir::Name);
    QFile newest(dir.filePath(segments.last()));
    QVERIFY(newest.open(QIODevice::Append));
    newest.write(QByteArray("\x40\0\0\0\xb9\x0b\0\0\0\0\0\0{\"ti", 16)); // died mid-append
    newest.close();
    ReadingQueue queue;
    QVERIFY(queue.Open(dir.path(), 100).Ok());
    QCOMPARE(queue.Size(), 98);
    QCOMPARE(queue.At(0)->seq, 2903u);
    QCOMPARE(queue.At(97)->payload, Reading(2999));
    QCOMPARE(queue.NextSeq(), 3001u);
    QVERIFY(queue.Append(Reading(3000)).Ok());
    QCOMPARE(queue.At(98)->payload, Reading(3000));
}

// A backlog larger than what is kept in memory comes back whole and in order, also after a
// reopen, while it is acknowledged in batches; the segments it leaves behind are deleted.
void TestMqttPublish::backlogComesBackInOrder()
{
    QTemporaryDir dir;
    ReadingQueue queue;
    QVERIFY(queue.Open(dir.path(), 200000).Ok());
    for (int i = 0; i < 80000; ++i)
        QVERIFY(queue.Append(Reading(i)).Ok());
    for (int i = 0; i < 80000; i += 16) {
        if (i == 40000)
            QVERIFY(queue.Open(dir.path(), 200000).Ok());
        for (int j = 0; j < 16; ++j)
            QCOMPARE(queue.At(j)->payload, Reading(i + j));
        QVERIFY(queue.Acknowledge(16).Ok());
    }
    QCOMPARE(queue.Size(), 0);
    QCOMPARE(QDir(dir.path()).entryList({"queue-*.seg"}).size(), 1);
}

void TestMqttPublish::deliversThroughOutages_data()
{
    QTest::addColumn<bool>("restartPublisher");
    QTest::newRow("broker away mid-stream") << false;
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
        for (int i = 0; i < count; ++i, ++n)
            QVERIFY(publisher->Publish(Reading(n)).Ok());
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
    // Trying again while the broker is away fails.
    QSignalSpy errors(publisher.get(), &MqttPublisher::Error);
    QTRY_VERIFY_WITH_TIMEOUT(
        !errors.isEmpty() && errors.last().first().toString().contains("cannot connect"), 15000);
    QVERIFY(broker.Start());
    publish(40);
    QCOMPARE(publisher->Drain(30000), 0);
    QTRY_VERIFY_WITH_TIMEOUT(AllArrived(subscriber.On("kst/lab/ttyUSB0/reading"), n), 15000);
    QCOMPARE(subscriber.On("kst/lab/ttyUSB0/status").back().payload,
             R"({"device":"/dev/ttyUSB0","program":"kst-log","status":"online","unit":"V",)"
             R"("version":"0.1"})");
}

// A broker that may not take the readings says so in each acknowledgement (MQTT 5): the readings
// stay queued, the refusal is said once with its reason, and no more are sent.
void TestMqttPublish::refusedReadingStaysQueued()
{
    QTemporaryDir dir;
    QFile acl(dir.filePath("acl"));
    QVERIFY(acl.open(QIODevice::WriteOnly));
    acl.write("topic readwrite kst/lab/ttyUSB0/status\ntopic read #\n");
    acl.close();
    Broker broker("acl_file " + acl.fileName());
    QVERIFY(broker.Start());
    auto publisher = StartPublisher(Target(broker.Port()), dir.filePath("queue"));
    QSignalSpy errors(publisher.get(), &MqttPublisher::Error);
    QTRY_VERIFY_WITH_TIMEOUT(publisher->Connected(), 15000);
    for (int i = 0; i < 5; ++i)
        QVERIFY(publisher->Publish(Reading(i)).Ok());
    QTRY_VERIFY_WITH_TIMEOUT(publisher->Paused(), 15000);
    QVERIFY(publisher->Publish(Reading(5)).Ok());
    QCOMPARE(publisher->Drain(100), 6);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(
        errors[0][0].toString().contains("not authorised to publish to kst/lab/ttyUSB0/reading"),
        qPrintable(errors[0][0].toString()));
}

// On a full disk a failed queue write is cut off again and says why; the readings are sent from
// memory all the same, and written again once there is room.
void TestMqttPublish::fullDiskKeepsPublishing()
{
    QTemporaryDir dir;
    if (::geteuid() != 0 || ::mount("tmpfs", qPrintable(dir.path()), "tmpfs", 0, "size=64k") != 0)
        QSKIP("a small file system can be mounted by root only");
    const auto unmount = qScopeGuard([&] { ::umount2(qPrintable(dir.path()), MNT_DETACH); });
    Broker broker;
    QVERIFY(broker.Start());
    Subscriber subscriber(broker.Port());
    auto publisher = StartPublisher(Target(broker.Port()), dir.filePath("queue"));
    QTRY_VERIFY_WITH_TIMEOUT(publisher->Connected(), 15000);
    for (int i = 0; i < 5; ++i)
        QVERIFY(publisher->Publish(Reading(i)).Ok());
    QFile filler(dir.filePath("filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    while (filler.write(QByteArray(4096, 'x')) == 4096) {
    }
    QString said;
    for (int i = 5; i < 100; ++i)
        if (const Status queued = publisher->Publish(Reading(i)); !queued)
            said = queued.Reason();
    QVERIFY2(said.endsWith("queue-00000001.seg: no space left on the device"), qPrintable(said));
    QCOMPARE(publisher->Drain(15000), 0);
    QVERIFY(filler.resize(0));
    for (int i = 100; i < 120; ++i)
        QVERIFY(publisher->Publish(Reading(i)).Ok());
    QCOMPARE(publisher->Drain(15000), 0);
    QTRY_VERIFY_WITH_TIMEOUT(AllArrived(subscriber.On("kst/lab/ttyUSB0/reading"), 120), 15000);
    publisher.reset();
    ReadingQueue queue; // no torn record was left
    QVERIFY(queue.Open(dir.filePath("queue"), 100).Ok());
    QCOMPARE(queue.NextSeq(), 121u);
}

// With the broker away a full queue drops its oldest readings: the count is told at once, then
// at most once per interval while it changes, and the last count in the end. Drain waits no
// longer than it is asked to.
void TestMqttPublish::droppedReadingsAreCounted()
{
    QTemporaryDir dir;
    auto publisher = StartPublisher(Target(FreePort()), dir.path(), 50);
    QSignalSpy drops(publisher.get(), &MqttPublisher::ReadingsDropped);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 251; ++i)
        QVERIFY(publisher->Publish(Reading(i)).Ok());
    QTRY_VERIFY(!drops.isEmpty() && drops.last().first().value<std::uint64_t>() == 201);
    QVERIFY2(drops.size() <= 2 + clock.elapsed() / 200, qPrintable(QString::number(drops.size())));
    QCOMPARE(publisher->Drain(50), 50);
}

// Stopping while readings are still going out: "offline" is the last thing published. The
// publisher runs on a thread of its own, as the program runs it.
void TestMqttPublish::offlineIsTheLastWord()
{
    Broker broker;
    QVERIFY(broker.Start());
    Subscriber subscriber(broker.Port());
    QTemporaryDir data;
    {
        PublishLink link(nullptr, {10, Fast});
        link.Start(Target(broker.Port()), {"/dev/ttyUSB0", "kst", "0.1"}, data.path(), 1000000);
        QTRY_COMPARE_WITH_TIMEOUT(link.StatusText(), QStringLiteral("MQTT: connected"), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!subscriber.On("kst/lab/ttyUSB0/status").empty(), 15000);
        for (int i = 0; i < 2000; ++i)
            link.Publish(Reading(i), "V");
        link.Stop();
    }
    // A mark sent after the link has gone arrives after all the link said.
    QCOMPARE(QProcess::execute("mosquitto_pub", {"-p", QString::number(broker.Port()), "-q", "1",
                                                 "-t", "mark", "-m", "."}),
             0);
    QTRY_VERIFY_WITH_TIMEOUT(subscriber.All().back().topic == "mark", 15000);
    const std::vector<Received> all = subscriber.All();
    QVERIFY2(all.end()[-2].payload.contains("\"status\":\"offline\""), all.end()[-2].payload);
    QCOMPARE(all.end()[-3].topic, "kst/lab/ttyUSB0/reading");
}

// kst-log publishing a virtual meter: readings arrive as the same JSON objects it prints, and when
// the process is killed the broker marks it offline.
void TestMqttPublish::lastWillWhenTheLoggerIsKilled()
{
    Broker broker;
    QVERIFY(broker.Start());
    Subscriber subscriber(broker.Port());
    QTemporaryDir dir;
    QProcess meter, logger;
    StartLogger(
        dir, meter, logger,
        {"--json", "--mqtt", QStringLiteral("mqtt://127.0.0.1:%1/lab/m1").arg(broker.Port())});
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

// What the status bar says of the link: a refusal even while connected; while the broker is
// away the readings that wait, else its error.
void TestMqttPublish::statusText_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<int>("queued");
    QTest::addColumn<int>("dropped");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("connected") << true << false << 0 << 2 << ""
                               << "MQTT: connected, 2 dropped";
    QTest::newRow("refused") << true << true << 4 << 0 << "not authorised"
                             << "MQTT: not authorised";
    QTest::newRow("away") << false << false << 5 << 0 << "cannot connect"
                          << "MQTT: queued 5";
    QTest::newRow("away, none queued") << false << false << 0 << 0 << "cannot connect"
                                       << "MQTT: cannot connect";
}

void TestMqttPublish::statusText()
{
    QFETCH(bool, connected);
    QFETCH(bool, paused);
    QFETCH(int, queued);
    QFETCH(int, dropped);
    QFETCH(QString, error);
    QFETCH(QString, text);
    QCOMPARE(MqttStatusText(connected, paused, queued, std::uint64_t(dropped), error), text);
}

// A run of a set length gives the broker a bounded time at its end: what it took is out before
// kst-log ends; what stays queued is said, with an exit code of its own.
void TestMqttPublish::setRunWaitsForTheBroker_data()
{
    QTest::addColumn<bool>("brokerUp");
    QTest::addColumn<QString>("length"); // --count 1, or --duration 1
    QTest::newRow("broker up: delivered, exit 0") << true << "--count";
    QTest::newRow("broker away: queued, exit 75") << false << "--count";
    QTest::newRow("for a time, broker away: exit 75") << false << "--duration";
}

void TestMqttPublish::setRunWaitsForTheBroker()
{
    QFETCH(bool, brokerUp);
    QFETCH(QString, length);
    Broker broker;
    QVERIFY(broker.Start());
    Subscriber subscriber(broker.Port());
    const int port = brokerUp ? broker.Port() : FreePort();
    QTemporaryDir dir;
    QProcess meter, logger;
    StartLogger(dir, meter, logger,
                {length, "1", "--quiet", "--mqtt-wait", brokerUp ? "5" : "0.3", "--mqtt",
                 QStringLiteral("mqtt://127.0.0.1:%1/lab/set").arg(port)});
    QVERIFY(logger.waitForFinished(20000));
    meter.kill();
    meter.waitForFinished();
    QCOMPARE(logger.exitCode(), brokerUp ? 0 : 75);
    if (brokerUp)
        QTRY_COMPARE(subscriber.On("lab/set/reading").size(), size_t(1));
    else
        QVERIFY(logger.readAllStandardError().contains(" readings stay queued for the broker"));
}

void TestMqttPublish::testsTheBroker_data()
{
    QTest::addColumn<QString>("broker"); // its settings; "none": nothing listens; "tls:<CA file>"
    QTest::addColumn<QString>("said");
    QTest::newRow("subscribed") << ""
                                << "connected and subscribed to kst/lab/ttyUSB0/status";
    QTest::newRow("refused") << "allow_anonymous false"
                             << "refused: Connection Refused: not au";
    QTest::newRow("nothing listening") << "none"
                                       << "cannot connect: Connection refused";
    QTest::newRow("TLS, the broker's CA") << "tls:ca.crt"
                                          << "connected and subscribed";
    QTest::newRow("TLS, another CA") << "tls:other.crt"
                                     << "cannot connect: TLS failed";
}

void TestMqttPublish::testsTheBroker()
{
    QFETCH(QString, broker);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const bool tls = broker.startsWith("tls:");
    Broker server(tls ? MakeCertificates(dir.path()) : broker);
    QVERIFY(broker == "none" || server.Start());
    MqttTarget target = Target(server.Port());
    if (tls) // checked against the CA named
        target = {
            true, "localhost", server.Port(), {}, {}, target.prefix, dir.filePath(broker.mid(4))};
    const MqttBrokerTest result = TestMqttBroker(target, 10000);
    QVERIFY2(result.text.contains(said), qPrintable(result.text));
    QCOMPARE(result.ok, said.startsWith("connected"));
}

// The password is kept in the settings file, which only its owner may read from the first byte
// on: another user following the file through its saves never sees the password. A process
// holding the password is kept out of core dumps.
void TestMqttPublish::passwordMakesSettingsPrivate_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("others"); // what group and others may do
    QTest::newRow("no password") << "" << int(QFile::ReadGroup | QFile::ReadOther);
    QTest::newRow("password") << "s3cret-4711" << 0;
}

void TestMqttPublish::passwordMakesSettingsPrivate()
{
    QFETCH(QString, password);
    QFETCH(int, others);
    test::TestEnvironment env;
    QSettings("KST").setValue("setting/comport", "2"); // a file made as any other
    const QString file = QSettings("KST").fileName();
    const PublishSettings written{true, "mqtts://a@b/lab", "bob", password, "/ca.pem", "x", 5};
    QVERIFY(WritePublishSettings(written).Ok());
    QSettings("KST").setValue("setting/comport", "3");
    QCOMPARE(::prctl(PR_GET_DUMPABLE), 1);
    QCOMPARE(ReadPublishSettings(), written);
    QCOMPARE(::prctl(PR_GET_DUMPABLE), password.isEmpty() ? 1 : 0);
    const QFile::Permissions notOwner =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    QCOMPARE(int(QFile::permissions(file) & notOwner), others);

    if (password.isEmpty() || ::geteuid() != 0)
        return;
    QVERIFY(QFile::setPermissions(QFileInfo(file).absolutePath(),
                                  QFile::permissions(QFileInfo(file).absolutePath()) |
                                      QFile::ExeOther | QFile::ReadOther));
    QProcess watcher; // reopens the file as soon as it is there again
    watcher.start("runuser", {"-u", "nobody", "--", "tail", "-F", "-s", "0.01", "-n", "+1", file});
    QVERIFY(watcher.waitForStarted());
    for (int i = 0; i < 40; ++i) {
        QVERIFY(QFile::remove(file));
        QVERIFY(WritePublishSettings(written).Ok());
    }
    // The reader itself is ended: its user-switching parent would wait two more seconds.
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(watcher.processId()));
    QVERIFY(children.open(QIODevice::ReadOnly));
    const int reader = children.readAll().trimmed().toInt();
    QVERIFY(reader > 0 && ::kill(reader, SIGTERM) == 0);
    QVERIFY(watcher.waitForFinished());
    QVERIFY(!watcher.readAllStandardOutput().contains(password.toUtf8()));
}

QTEST_GUILESS_MAIN(TestMqttPublish)
#include "tst_mqttpublish.moc"
