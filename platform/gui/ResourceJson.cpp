/*
 * Fetches a JSON object from a resource module by folder and id and validates it. Load passes the
 * bytes to ParseObject, which uses ToInt to compare ids; a failure at any step comes back as an
 * empty optional.
 */
#include "platform/gui/ResourceJson.h"

#include "platform/CResourceModule.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace ResourceJson {

std::optional<QJsonObject> ParseObject(const QByteArray& data, int nExpectedId)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    QJsonObject obj = doc.object();
    // An id that is a string or a fraction converts to nothing, which also differs from the
    // expected number.
    if (obj.contains(u"id") && ToInt(obj.value(u"id")) != nExpectedId)
        return std::nullopt;
    return obj;
}

std::optional<QJsonObject> Load(const CResourceModule& module, const char* pszFolder, int nId)
{
    const QByteArray data =
        module.Data(QStringLiteral("%1/%2.json").arg(QLatin1StringView(pszFolder)).arg(nId));
    if (data.isEmpty())
        return std::nullopt;
    return ParseObject(data, nId);
}

std::optional<int> ToInt(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // Checked before the cast, which is undefined out of range: 3.0 gives 3, while 3.5 and 3e9
    // give nothing.
    if (d != std::floor(d) || d < std::numeric_limits<int>::min() ||
        d > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(d);
}

} // namespace ResourceJson
