// What keeps korvad safe to leave running on a network: the listening policy of its command line, tokens
// kept only as hashes in an owner-only file, and the limits on connections (how many, how long idle, how
// long a request may take to arrive), with keep-alive, pipelining and 100-continue still working.
#include "KorvadTestWorld.h"

#include "korvad/ServiceOptions.h"

#include <QFile>
#include <QFileInfo>

using namespace korva;
using namespace korva::test;

class TstKorvadLimits : public QObject {
    Q_OBJECT
private slots:
    void listeningPolicy_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port");
        QTest::newRow("default") << QStringList() << true << "127.0.0.1" << 8650;
        QTest::newRow("loopback port") << QStringList{"--listen", "127.0.0.1:9000"} << true << "127.0.0.1" << 9000;
        QTest::newRow("IPv6 loopback") << QStringList{"--listen=[::1]:9001"} << true << "::1" << 9001;
        QTest::newRow("any address without TLS") << QStringList{"--listen", "0.0.0.0:8650"} << false << "" << 0;
        QTest::newRow("LAN address without TLS") << QStringList{"--listen", "192.168.1.20"} << false << "" << 0;
        QTest::newRow("clear text on purpose") << QStringList{"--listen", "0.0.0.0", "--insecure-http"} << true
                                               << "0.0.0.0" << 8650;
        QTest::newRow("TLS") << QStringList{"--listen", "0.0.0.0:8443", "--tls-cert", "c.pem", "--tls-key", "k.pem"}
                             << true << "0.0.0.0" << 8443;
        QTest::newRow("certificate without key") << QStringList{"--listen", "0.0.0.0", "--tls-cert", "c.pem"} << false
                                                 << "" << 0;
        QTest::newRow("not an address") << QStringList{"--listen", "room1:80"} << false << "" << 0;
        QTest::newRow("port out of range") << QStringList{"--listen", "127.0.0.1:70000"} << false << "" << 0;
        QTest::newRow("token without name") << QStringList{"token", "add"} << false << "" << 0;
        QTest::newRow("unknown option") << QStringList{"--open"} << false << "" << 0;
        QTest::newRow("MQTT broker") << QStringList{"--mqtt", "mqtts://ha:p%40ss@broker.lan", "--mqtt-ca", "ca.pem",
                                                    "--forget-after", "12h"}
                                     << true << "127.0.0.1" << 8650;
        QTest::newRow("MQTT over HTTP") << QStringList{"--mqtt", "http://broker.lan"} << false << "" << 0;
        QTest::newRow("MQTT without host") << QStringList{"--mqtt", "mqtt://user:pw@"} << false << "" << 0;
        QTest::newRow("MQTT with a path") << QStringList{"--mqtt", "mqtt://broker.lan/topic"} << false << "" << 0;
        QTest::newRow("MQTT CA without broker") << QStringList{"--mqtt-ca", "ca.pem"} << false << "" << 0;
        QTest::newRow("MQTT name without broker") << QStringList{"--mqtt-name", "room-1"} << false << "" << 0;
        QTest::newRow("MQTT password file without broker") << QStringList{"--mqtt-password-file", "pw"} << false << ""
                                                            << 0;
        QTest::newRow("forget after nothing") << QStringList{"--mqtt", "mqtt://h", "--forget-after", "0s"} << false
                                              << "" << 0;
        QTest::newRow("forget after a word") << QStringList{"--mqtt", "mqtt://h", "--forget-after", "soon"} << false
                                             << "" << 0;
    }
    void listeningPolicy() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, accepted);
        QFETCH(QString, address);
        QFETCH(int, port);
        const korvad::ParsedServiceOptions parsed = korvad::ParseServiceOptions(arguments);
        QCOMPARE(parsed.options.has_value(), accepted);
        if (!accepted) {
            QVERIFY(!parsed.error.isEmpty());
            return;
        }
        QCOMPARE(parsed.options->address, QHostAddress(address));
        QCOMPARE(int(parsed.options->port), port);
    }

    void tokensAreKeptAsHashes() {
        QTemporaryDir dir;
        korvad::TokenStore store(dir.filePath(QStringLiteral("state")));
        QString error;
        const std::optional<QString> laptop = store.Add(QStringLiteral("laptop"), &error);
        const std::optional<QString> desk = store.Add(QStringLiteral("front-desk"), &error);
        QVERIFY(laptop && desk && *laptop != *desk);
        QFile file(store.FilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray stored = file.readAll();
        QVERIFY(!stored.contains(laptop->toLatin1()) && !stored.contains(desk->toLatin1()));
        QCOMPARE(QFileInfo(file).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(store.Match(laptop->toLatin1()), QStringLiteral("laptop"));
        QCOMPARE(store.Match(desk->toLatin1()), QStringLiteral("front-desk"));
        QVERIFY(store.Match(laptop->toLatin1().chopped(1)).isEmpty());
        QVERIFY(!store.Add(QStringLiteral("laptop"), &error));   // a name is made once
        QVERIFY(!store.Add(QStringLiteral("a b"), &error));      // and is a plain word
        QVERIFY(store.Revoke(QStringLiteral("laptop"), &error));
        QVERIFY(store.Match(laptop->toLatin1()).isEmpty());
        QCOMPARE(store.Match(desk->toLatin1()), QStringLiteral("front-desk"));
        QVERIFY(!store.Revoke(QStringLiteral("laptop"), &error));
    }

    void connectionLimitsHold_data() {
        QTest::addColumn<QString>("scenario");
        QTest::newRow("idle keep-alive connection closed") << "idle";
        QTest::newRow("request that never ends answered 408") << "slow";
        QTest::newRow("connection past the limit answered 503") << "crowd";
        QTest::newRow("100-continue before the body") << "continue";
        QTest::newRow("pipelined requests answered in order") << "pipeline";
    }
    void connectionLimitsHold() {
        QFETCH(QString, scenario);
        korvad::ServiceOptions options;
        options.idleTimeoutSeconds = 1;
        options.requestTimeoutSeconds = 1;
        options.maxConnections = 2;
        KorvadWorld w(options);
        QVERIFY(w.started);
        QVERIFY(w.AllOnline());
        const QByteArray list = "GET /api/v1/processors HTTP/1.1\r\nAuthorization: Bearer " + w.token + "\r\n\r\n";
        HttpClient client(w.Port());
        if (scenario == QLatin1String("idle")) {
            client.SendRaw(list);
            QCOMPARE(client.Next().Status, 200);
            QVERIFY(client.Closed());
        } else if (scenario == QLatin1String("slow")) {
            client.SendRaw("GET /api/v1/processors HTTP/1.1\r\nAuthorization: Bearer " + w.token + "\r\n");
            const HttpReply reply = client.Next();
            QCOMPARE(reply.Status, 408);
            QVERIFY(client.Closed());
        } else if (scenario == QLatin1String("crowd")) {
            HttpClient second(w.Port());
            second.SendRaw(list);
            QCOMPARE(second.Next().Status, 200);
            HttpClient third(w.Port());
            QCOMPARE(third.Next().Status, 503);
            client.SendRaw(list);
            QCOMPARE(client.Next().Status, 200);
        } else if (scenario == QLatin1String("continue")) {
            const QByteArray body = R"({"value": 30})";
            client.SendRaw("PUT " + KorvadWorld::Target(1, "/parameters/music.volume") +
                           " HTTP/1.1\r\nAuthorization: Bearer " + w.token + "\r\nExpect: 100-continue\r\n" +
                           "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n");
            QCOMPARE(client.Next().Status, 100);
            client.SendRaw(body);
            QCOMPARE(client.Next().Status, 200);
        } else {
            client.SendRaw(list + "GET /api/v1/nowhere HTTP/1.1\r\nAuthorization: Bearer " + w.token + "\r\n\r\n" +
                           "GET " + KorvadWorld::Target(2, "/parameters?names=music.volume") +
                           " HTTP/1.1\r\nAuthorization: Bearer " + w.token + "\r\n\r\n");
            QCOMPARE(client.Next().Status, 200);
            QCOMPARE(client.Next().Status, 404);
            const HttpReply third = client.Next();
            QCOMPARE(third.Status, 200);
            QCOMPARE(third.Json().value(QStringLiteral("serial")).toString(), sim::VirtualRack::SerialOf(2));
        }
    }
};

QTEST_GUILESS_MAIN(TstKorvadLimits)
#include "tst_korvadlimits.moc"
