#include "korvad/mqtt/MqttUrl.h"

#include <QUrl>

namespace korva::korvad::mqtt {

QString MqttUrl::Display() const {
    const QString user = User.isEmpty() ? QString() : User + QLatin1Char('@');
    return QStringLiteral("%1://%2%3:%4").arg(Tls ? QStringLiteral("mqtts") : QStringLiteral("mqtt"), user, Host).arg(Port);
}

std::optional<MqttUrl> ParseMqttUrl(const QString& text, QString* error) {
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    auto fail = [&](const QString& why) {
        *error = QStringLiteral("--mqtt：%1（例如 mqtt://user:pass@localhost:1883）").arg(why);
        return std::nullopt;
    };
    if (!url.isValid() || (scheme != QLatin1String("mqtt") && scheme != QLatin1String("mqtts"))) {
        return fail(QStringLiteral("无效的地址"));
    }
    if (url.host().isEmpty()) {
        return fail(QStringLiteral("缺少主机名"));
    }
    if ((!url.path().isEmpty() && url.path() != QLatin1String("/")) || url.hasQuery() || url.hasFragment()) {
        return fail(QStringLiteral("地址只能含用户、密码、主机和端口"));
    }
    MqttUrl result;
    result.Tls = scheme == QLatin1String("mqtts");
    result.Host = url.host();
    result.Port = url.port(result.Tls ? 8883 : 1883);
    if (result.Port < 1) {
        return fail(QStringLiteral("无效的端口"));
    }
    result.User = url.userName(QUrl::FullyDecoded);
    result.Password = url.password(QUrl::FullyDecoded);
    if (result.User.isEmpty() && !result.Password.isEmpty()) {
        return fail(QStringLiteral("有密码时须给出用户名"));
    }
    return result;
}

} // namespace korva::korvad::mqtt
