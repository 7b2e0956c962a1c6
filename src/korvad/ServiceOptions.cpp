#include "korvad/ServiceOptions.h"

#include "korvad/mqtt/MqttUrl.h"

namespace korva::korvad {

namespace {

std::optional<int> ParseInt(const QString& text, int low, int high) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= low && value <= high ? std::optional<int>(value) : std::nullopt;
}

// "127.0.0.1:8650", "[::1]:8650", "0.0.0.0" (the default port), ":8650" (the default address).
bool ParseListen(const QString& text, ServiceOptions& o) {
    QString host = text;
    QString port;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0) {
            return false;
        }
        host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':'))) {
                return false;
            }
            port = rest.mid(1);
        }
    } else if (text.count(QLatin1Char(':')) == 1) {
        host = text.section(QLatin1Char(':'), 0, 0);
        port = text.section(QLatin1Char(':'), 1);
    }
    if (!host.isEmpty() && !o.address.setAddress(host)) {
        return false;
    }
    if (!port.isEmpty()) {
        const std::optional<int> number = ParseInt(port, 0, 65535);
        if (!number) {
            return false;
        }
        o.port = quint16(*number);
    }
    return true;
}

// "90", "90s", "15m", "2h", "7d": seconds, up to a year.
std::optional<int> ParseDuration(const QString& text) {
    static const std::pair<QChar, int> kUnits[] = {{u's', 1}, {u'm', 60}, {u'h', 3600}, {u'd', 86400}};
    int unit = 1;
    QString number = text;
    for (const auto& [suffix, seconds] : kUnits) {
        if (text.endsWith(suffix)) {
            unit = seconds;
            number.chop(1);
        }
    }
    const std::optional<int> count = ParseInt(number, 1, 366 * 86400);
    return count && qint64(*count) * unit <= 366 * 86400 ? std::optional<int>(*count * unit) : std::nullopt;
}

} // namespace

ParsedServiceOptions ParseServiceOptions(const QStringList& arguments) {
    ServiceOptions o;
    QStringList positional;
    auto fail = [](const QString& why) { return ParsedServiceOptions{std::nullopt, why}; };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString arg = arguments[i];
        std::optional<QString> inlineValue;
        if (arg.startsWith(QLatin1String("--")) && arg.contains(QLatin1Char('='))) {
            inlineValue = arg.section(QLatin1Char('='), 1);
            arg = arg.section(QLatin1Char('='), 0, 0);
        }
        auto value = [&]() -> std::optional<QString> {
            if (inlineValue) {
                return inlineValue;
            }
            if (i + 1 < arguments.size()) {
                return arguments[++i];
            }
            return std::nullopt;
        };
        auto flag = [&](bool& target) {
            target = true;
            return !inlineValue;
        };
        bool ok = true;
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            ok = flag(o.help);
        } else if (arg == QLatin1String("--version")) {
            ok = flag(o.version);
        } else if (arg == QLatin1String("--insecure-http")) {
            ok = flag(o.insecureHttp);
        } else if (arg == QLatin1String("--demo")) {
            // --demo alone is one virtual processor; --demo=N, N of them.
            const std::optional<int> count = inlineValue ? ParseInt(*inlineValue, 1, 64) : 1;
            if (!count) {
                return fail(QStringLiteral("--demo=N：N 须为 1 到 64"));
            }
            o.demoCount = *count;
        } else if (arg == QLatin1String("--listen") || arg == QLatin1String("--tls-cert") ||
                   arg == QLatin1String("--tls-key") || arg == QLatin1String("--state-dir") ||
                   arg == QLatin1String("--max-connections") || arg == QLatin1String("--idle-timeout") ||
                   arg == QLatin1String("--reread-interval") ||
                   arg == QLatin1String("--mqtt") || arg == QLatin1String("--mqtt-ca") ||
                   arg == QLatin1String("--mqtt-backup-dir") || arg == QLatin1String("--forget-after") ||
                   arg == QLatin1String("--mqtt-password-file") || arg == QLatin1String("--mqtt-name")) {
            const std::optional<QString> v = value();
            if (!v || v->isEmpty()) {
                return fail(QStringLiteral("%1 需要一个值").arg(arg));
            }
            if (arg == QLatin1String("--listen")) {
                if (!ParseListen(*v, o)) {
                    return fail(QStringLiteral("--listen：无效的地址 %1（例如 127.0.0.1:8650）").arg(*v));
                }
            } else if (arg == QLatin1String("--tls-cert")) {
                o.tlsCert = *v;
            } else if (arg == QLatin1String("--tls-key")) {
                o.tlsKey = *v;
            } else if (arg == QLatin1String("--state-dir")) {
                o.stateDir = *v;
            } else if (arg == QLatin1String("--mqtt")) {
                QString why;
                if (!mqtt::ParseMqttUrl(*v, &why)) {
                    return fail(why);
                }
                o.mqttUrl = *v;
            } else if (arg == QLatin1String("--mqtt-ca")) {
                o.mqttCa = *v;
            } else if (arg == QLatin1String("--mqtt-name")) {
                o.mqttName = *v;
            } else if (arg == QLatin1String("--mqtt-password-file")) {
                o.mqttPasswordFile = *v;
            } else if (arg == QLatin1String("--mqtt-backup-dir")) {
                o.mqttBackupDir = *v;
            } else if (arg == QLatin1String("--forget-after")) {
                const std::optional<int> seconds = ParseDuration(*v);
                if (!seconds) {
                    return fail(QStringLiteral("--forget-after：无效的时长 %1（例如 30m、12h、7d）").arg(*v));
                }
                o.forgetAfterSeconds = *seconds;
            } else if (arg == QLatin1String("--reread-interval")) {
                const std::optional<int> n = ParseInt(*v, 0, 86400);
                if (!n) {
                    return fail(QStringLiteral("%1：无效的数值 %2").arg(arg, *v));
                }
                o.rereadSeconds = *n;
            } else {
                const bool connections = arg == QLatin1String("--max-connections");
                const std::optional<int> n = connections ? ParseInt(*v, 1, 100000) : ParseInt(*v, 1, 86400);
                if (!n) {
                    return fail(QStringLiteral("%1：无效的数值 %2").arg(arg, *v));
                }
                (connections ? o.maxConnections : o.idleTimeoutSeconds) = *n;
            }
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            return fail(QStringLiteral("未知的选项 %1").arg(arguments[i]));
        } else {
            positional << arguments[i];
        }
        if (!ok) {
            return fail(QStringLiteral("%1 不带值").arg(arg));
        }
    }
    if (o.help || o.version) {
        return {o, {}};
    }
    if (!positional.isEmpty()) {
        if (positional.front() != QLatin1String("token")) {
            return fail(QStringLiteral("未知的命令 %1").arg(positional.front()));
        }
        o.tokenAction = positional.value(1);
        const bool needsName = o.tokenAction == QLatin1String("add") || o.tokenAction == QLatin1String("revoke");
        if (!needsName && o.tokenAction != QLatin1String("list")) {
            return fail(QStringLiteral("token 的用法：korvad token add NAME | list | revoke NAME"));
        }
        if (positional.size() != (needsName ? 3 : 2)) {
            return fail(QStringLiteral("token %1 的用法：korvad token %1%2")
                            .arg(o.tokenAction, needsName ? QStringLiteral(" NAME") : QString()));
        }
        o.tokenName = positional.value(2);
        return {o, {}};
    }
    if (o.mqttUrl.isEmpty() && (!o.mqttCa.isEmpty() || !o.mqttBackupDir.isEmpty() || !o.mqttPasswordFile.isEmpty() ||
                                !o.mqttName.isEmpty())) {
        return fail(QStringLiteral("--mqtt-ca、--mqtt-password-file、--mqtt-name 与 --mqtt-backup-dir 须与 --mqtt 一起给出"));
    }
    if (o.tlsCert.isEmpty() != o.tlsKey.isEmpty()) {
        return fail(QStringLiteral("--tls-cert 与 --tls-key 须一起给出"));
    }
    if (!o.address.isLoopback() && !o.UsesTls() && !o.insecureHttp) {
        return fail(QStringLiteral("在 %1 上监听须启用 TLS（--tls-cert 与 --tls-key），"
                                   "或明确给出 --insecure-http（令牌将以明文传输）")
                        .arg(o.address.toString()));
    }
    return {o, {}};
}

QString ServiceHelpText() {
    return QStringLiteral(
        "用法：korvad [选项]\n"
        "      korvad token add NAME | list | revoke NAME [--state-dir DIR]\n"
        "\n"
        "在网络上提供本机连接的全部前级处理器：HTTP/JSON 接口 /api/v1/，事件 WebSocket /api/v1/events。\n"
        "每个请求都须带访问令牌（Authorization: Bearer TOKEN）。\n"
        "\n"
        "选项：\n"
        "  --listen ADDR:PORT     监听地址（默认 127.0.0.1:8650）；非本机地址须启用 TLS\n"
        "  --tls-cert FILE        TLS 证书（PEM，可含证书链）\n"
        "  --tls-key FILE         TLS 私钥（PEM）\n"
        "  --insecure-http        在非本机地址上以明文 HTTP 监听（不推荐，启动时会警告）\n"
        "  --state-dir DIR        令牌文件所在目录（服务默认 /var/lib/korvad，\n"
        "                         其他用户默认 $XDG_STATE_HOME/korvad）\n"
        "  --demo[=N]             提供 N 台虚拟处理器（默认 1），运行期间保持状态\n"
        "  --max-connections N    同时连接数上限（默认 512）\n"
        "  --idle-timeout S       空闲连接在 S 秒后关闭（默认 60）\n"
        "  --reread-interval S    空闲的处理器每 S 秒重读一次内存，把在前面板上的改动通知客户端\n"
        "                         （默认 60；0 为不重读）\n"
        "  --mqtt URL             连接 MQTT 代理，以 Home Assistant 的 MQTT 发现提供每台处理器：\n"
        "                         mqtt://用户:密码@主机:1883 或 mqtts://…（TLS）\n"
        "  --mqtt-ca FILE         mqtts 的 CA 证书（PEM；默认用系统的证书）\n"
        "  --mqtt-name NAME       本服务在代理上的名称（默认主机名）：同一代理上的各房间须各不相同\n"
        "  --mqtt-password-file FILE\n"
        "                         MQTT 密码取自此文件的第一行（不出现在进程列表里）\n"
        "  --mqtt-backup-dir DIR  “立即备份”按钮把配置文件（*.PA）写入此目录\n"
        "  --forget-after TIME    处理器离开多久后删除其 MQTT 发现（默认 7d；如 30m、12h）\n"
        "  --help                 显示本帮助\n"
        "  --version              显示版本\n"
        "\n"
        "令牌：\n"
        "  token add NAME         生成名为 NAME 的令牌并只显示这一次（只保存其散列）\n"
        "  token list             列出令牌名称与创建时间\n"
        "  token revoke NAME      吊销令牌，立即生效\n"
        "\n"
        "示例：\n"
        "  korvad token add installer\n"
        "  korvad --demo=3 &\n"
        "  curl -H \"Authorization: Bearer $TOKEN\" http://127.0.0.1:8650/api/v1/processors\n"
        "\n"
        "  korvad --demo=2 --mqtt mqtt://korvad:secret@localhost:1883 --mqtt-backup-dir /var/lib/korvad/backup\n"
        "\n"
        "退出码：0 正常，1 运行错误（无法监听、令牌文件、MQTT 代理拒绝连接），2 用法错误。\n");
}

} // namespace korva::korvad
