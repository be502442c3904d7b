/*
 * Parses menu JSON into a tree of SMenuItem. Parse and Load differ only in where the object comes
 * from; both hand it to FromObject. ParseItems and ParseItem call each other down the nested
 * lists, and a single bad entry at any depth rejects the whole menu, so callers never get a
 * partial one.
 */
#include "platform/gui/CMenuResource.h"

#include "platform/gui/ResourceJson.h"

#include <QJsonArray>

namespace {

// Deep enough for any real menu; stops runaway nesting in a damaged file.
constexpr int kMaxDepth = 8;

std::optional<QList<SMenuItem>> ParseItems(const QJsonValue& value, int nDepth);

std::optional<SMenuItem> ParseItem(const QJsonObject& obj, int nDepth)
{
    SMenuItem item;
    // A true separator wins over the other keys, which are not even read.
    if (obj.value(u"separator").toBool()) {
        item.m_bSeparator = true;
        return item;
    }
    if (!obj.value(u"caption").isString())
        return std::nullopt;
    item.m_strCaption = obj.value(u"caption").toString();
    // The key's presence makes a pop-up, so an empty array gives an empty pop-up, while a value
    // that is not an array rejects the menu.
    if (obj.contains(u"items")) {
        std::optional<QList<SMenuItem>> items = ParseItems(obj.value(u"items"), nDepth + 1);
        if (!items)
            return std::nullopt;
        item.m_bPopup = true;
        item.m_lstItems = std::move(*items);
        return item;
    }
    const std::optional<int> nCommand = ResourceJson::ToInt(obj.value(u"command"));
    // Zero is refused because it marks separators and pop-ups, which have no command.
    if (!nCommand || *nCommand <= 0)
        return std::nullopt;
    item.m_nCommand = *nCommand;
    return item;
}

std::optional<QList<SMenuItem>> ParseItems(const QJsonValue& value, int nDepth)
{
    // The top-level list is depth 0 and its pop-ups' items are depth 1; a list at depth 9 is
    // refused. A missing key arrives as an undefined value and fails the array test.
    if (!value.isArray() || nDepth > kMaxDepth)
        return std::nullopt;
    QList<SMenuItem> items;
    for (const QJsonValue& entry : value.toArray()) {
        if (!entry.isObject())
            return std::nullopt;
        std::optional<SMenuItem> item = ParseItem(entry.toObject(), nDepth);
        if (!item)
            return std::nullopt;
        items.append(std::move(*item));
    }
    return items;
}

std::optional<QList<SMenuItem>> FromObject(const QJsonObject& obj)
{
    std::optional<QList<SMenuItem>> popups = ParseItems(obj.value(u"popups"), 0);
    if (!popups)
        return std::nullopt;
    // The top level holds pop-ups only.
    for (const SMenuItem& popup : *popups) {
        // Separators and plain commands both lack the pop-up mark, so either one at the top
        // rejects the menu.
        if (!popup.m_bPopup)
            return std::nullopt;
    }
    return popups;
}

} // namespace

std::optional<QList<SMenuItem>> CMenuResource::Parse(const QByteArray& data, int nId)
{
    const std::optional<QJsonObject> obj = ResourceJson::ParseObject(data, nId);
    return obj ? FromObject(*obj) : std::nullopt;
}

std::optional<QList<SMenuItem>> CMenuResource::Load(const CResourceModule& module, int nId)
{
    const std::optional<QJsonObject> obj = ResourceJson::Load(module, "menus", nId);
    return obj ? FromObject(*obj) : std::nullopt;
}
