#pragma once

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

class CResourceModule;

// Reading helpers shared by the JSON resource loaders of platform/gui.
namespace ResourceJson {

// The top-level object of `data`, or nothing when it is not a JSON object or its "id" member
// (optional) differs from nExpectedId.
std::optional<QJsonObject> ParseObject(const QByteArray& data, int nExpectedId);

// The object of "<folder>/<id>.json" in the module, or nothing when the file is missing or
// malformed.
std::optional<QJsonObject> Load(const CResourceModule& module, const char* pszFolder, int nId);

// A JSON number that is a whole 32-bit integer.
std::optional<int> ToInt(const QJsonValue& value);

} // namespace ResourceJson
