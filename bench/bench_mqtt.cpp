// korvad --demo --mqtt against a Mosquitto broker on loopback: a command published on a number's topic,
// written to the processor (the demo's USB timing) and its state published back, as a client sees it.
#include "BenchRegistry.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mosquitto.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const QString kBroker = QStringLiteral("/usr/sbin/mosquitto");
const QString kPasswd = QStringLiteral("/usr/bin/mosquitto_passwd");
constexpr const char* kStateTopic = "korva/SIM-0001/music_volume/state";
constexpr const char* kCommandTopic = "korva/SIM-0001/music_volume/set";

// The last payload of the state topic, as the network thread delivers it.
struct Inbox {
    std::mutex lock;
    std::condition_variable changed;
    QByteArray last;

    static void OnMessage(mosquitto*, void* self, const mosquitto_message* m) {
        auto* inbox = static_cast<Inbox*>(self);
        std::lock_guard<std::mutex> guard(inbox->lock);
        inbox->last = QByteArray(static_cast<const char*>(m->payload), m->payloadlen);
        inbox->changed.notify_all();
    }
    bool WaitFor(const QByteArray& payload, std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, timeout, [&] { return last == payload; });
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(lock);
        last.clear();
    }
    bool WaitForAny(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, timeout, [&] { return !last.isEmpty(); });
    }
};

// A loopback port nobody listens on now.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

} // namespace

KORVA_BENCH(mqtt) {
    if (!QFile::exists(kBroker) || !QFile::exists(kPasswd)) {
        std::fprintf(stderr, "mqtt: no Mosquitto broker (Debian package mosquitto)\n");
        return;
    }
    QTemporaryDir dir;
    // Started as root, the broker reads its files as the user mosquitto.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther);
    const QString passwords = dir.filePath(QStringLiteral("passwords"));
    QProcess::execute(kPasswd, {"-b", "-c", passwords, "bench", "bench"});
    QFile::setPermissions(passwords, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    const int port = FreePort();
    QFile config(dir.filePath(QStringLiteral("broker.conf")));
    config.open(QIODevice::WriteOnly);
    config.write(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous false\npassword_file %2\n").arg(port).arg(passwords).toUtf8());
    config.close();
    QProcess broker;
    broker.start(kBroker, {"-c", config.fileName()});
    broker.waitForStarted();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    QProcess korvad;
    korvad.start(QStringLiteral(KORVA_KORVAD_PATH),
                 {"--demo=1", "--listen", "127.0.0.1:0", "--state-dir", dir.path(), "--mqtt",
                  QStringLiteral("mqtt://bench:bench@127.0.0.1:%1").arg(port)});
    korvad.waitForStarted();

    Inbox inbox;
    mosquitto_lib_init();
    mosquitto* client = mosquitto_new("korva-bench", true, &inbox);
    mosquitto_username_pw_set(client, "bench", "bench");
    mosquitto_int_option(client, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_message_callback_set(client, &Inbox::OnMessage);
    bool ok = mosquitto_connect(client, "127.0.0.1", port, 30) == MOSQ_ERR_SUCCESS &&
              mosquitto_subscribe(client, nullptr, kStateTopic, 0) == MOSQ_ERR_SUCCESS &&
              mosquitto_loop_start(client) == MOSQ_ERR_SUCCESS;
    // The retained state is there once the processor is online.
    ok = ok && inbox.WaitForAny(std::chrono::seconds(20));
    std::vector<double> times;
    for (int i = 0; ok && i < 51; ++i) {
        const QByteArray value = QByteArray::number(10 + i % 50);
        inbox.Clear();
        const auto t0 = Clock::now();
        mosquitto_publish(client, nullptr, kCommandTopic, int(value.size()), value.constData(), 0, false);
        ok = inbox.WaitFor(value, std::chrono::seconds(5));
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    mosquitto_disconnect(client);
    mosquitto_loop_stop(client, false);
    mosquitto_destroy(client);
    mosquitto_lib_cleanup();
    korvad.terminate();
    korvad.waitForFinished(10000);
    broker.terminate();
    broker.waitForFinished(10000);
    if (!ok) {
        std::fprintf(stderr, "mqtt: no state came back from korvad\n");
        return;
    }
    r.Figure("mqtt_roundtrip_ms", korva::bench::Median(times), "ms");
}
