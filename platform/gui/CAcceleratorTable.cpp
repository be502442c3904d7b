/*
 * Turns accelerator JSON into a list of key and command pairs. Parse starts from raw bytes and
 * Load from a module, and both hand the object to FromObject, which accepts or rejects the table
 * as a whole.
 */
#include "platform/gui/CAcceleratorTable.h"

#include "platform/gui/ResourceJson.h"

#include <QJsonArray>

namespace {

std::optional<CAcceleratorTable::Entries> FromObject(const QJsonObject& obj)
{
    if (!obj.value(u"keys").isArray())
        return std::nullopt;
    CAcceleratorTable::Entries entries;
    for (const QJsonValue& value : obj.value(u"keys").toArray()) {
        const QJsonObject entry = value.toObject();
        // Command ids must be positive; CCommandSet::CommandId uses 0 to mean no command. One bad
        // entry discards the entries already read.
        const std::optional<int> nCommand = ResourceJson::ToInt(entry.value(u"command"));
        const QKeySequence key =
            QKeySequence::fromString(entry.value(u"key").toString(), QKeySequence::PortableText);
        // A sequence Qt cannot read comes back empty or as an unknown key.
        if (!nCommand || *nCommand <= 0 || key.isEmpty() || key[0].key() == Qt::Key_unknown)
            return std::nullopt;
        // Repeated commands stay separate entries here; CCommandSet::LoadAccelerators groups them.
        entries.append({key, *nCommand});
    }
    return entries;
}

} // namespace

std::optional<CAcceleratorTable::Entries> CAcceleratorTable::Parse(const QByteArray& data, int nId)
{
    const std::optional<QJsonObject> obj = ResourceJson::ParseObject(data, nId);
    return obj ? FromObject(*obj) : std::nullopt;
}

std::optional<CAcceleratorTable::Entries> CAcceleratorTable::Load(const CResourceModule& module,
                                                                  int nId)
{
    const std::optional<QJsonObject> obj = ResourceJson::Load(module, "accelerators", nId);
    return obj ? FromObject(*obj) : std::nullopt;
}
