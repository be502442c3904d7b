/*
 * Reads a dialog template from JSON into SDialogTemplate, the structure CDialogBuilder lays out.
 * Parse and Load differ only in where the JSON object comes from; FromObject then checks the
 * dialog's own fields and passes each control to ParseControl. Names of kinds, flags and styles go
 * through constant tables. Failures travel upwards as nullopt, so one bad control or unknown name
 * rejects the whole template and no partial dialog gets out.
 */
#include "platform/gui/CDialogTemplate.h"

#include "platform/gui/ResourceJson.h"

#include <QJsonArray>

#include <array>
#include <utility>

namespace {

// The array size is written out: adding a row without raising it does not compile, and raising it
// too far leaves an entry with a null name.
constexpr std::array<std::pair<const char16_t*, EControlKind>, 8> kKinds{{
    {u"static", EControlKind::Static},
    {u"edit", EControlKind::Edit},
    {u"updown", EControlKind::UpDown},
    {u"checkbox", EControlKind::CheckBox},
    {u"pushbutton", EControlKind::PushButton},
    {u"defpushbutton", EControlKind::DefPushButton},
    {u"groupbox", EControlKind::GroupBox},
    {u"etchedline", EControlKind::EtchedLine},
}};

constexpr std::array<std::pair<const char16_t*, EControlFlag>, 10> kFlags{{
    {u"disabled", EControlFlag::Disabled},
    {u"autohscroll", EControlFlag::AutoHScroll},
    {u"noborder", EControlFlag::NoBorder},
    {u"wrap", EControlFlag::Wrap},
    {u"arrowkeys", EControlFlag::ArrowKeys},
    {u"nothousands", EControlFlag::NoThousands},
    {u"alignright", EControlFlag::AlignRight},
    {u"setbuddyint", EControlFlag::SetBuddyInt},
    {u"horizontal", EControlFlag::Horizontal},
    {u"vertical", EControlFlag::Vertical},
}};

constexpr std::array<std::pair<const char16_t*, EDialogStyle>, 5> kStyles{{
    {u"child", EDialogStyle::Child},
    {u"modalframe", EDialogStyle::ModalFrame},
    {u"caption", EDialogStyle::Caption},
    {u"sysmenu", EDialogStyle::SysMenu},
    {u"toolwindow", EDialogStyle::ToolWindow},
}};

// Looks a name up in one of the tables above.
template <typename T, std::size_t N>
std::optional<T> Lookup(const std::array<std::pair<const char16_t*, T>, N>& table,
                        const QJsonValue& value)
{
    // The match is exact and case-sensitive, so "Edit" is not "edit". A missing key arrives as an
    // undefined value and fails here as well.
    if (!value.isString())
        return std::nullopt;
    const QString strName = value.toString();
    for (const auto& [pszName, eValue] : table) {
        if (strName == QStringView(pszName))
            return eValue;
    }
    return std::nullopt;
}

// An optional array of names, combined into flags.
template <typename Flags, typename T, std::size_t N>
std::optional<Flags> ParseNames(const std::array<std::pair<const char16_t*, T>, N>& table,
                                const QJsonObject& obj, QStringView strKey)
{
    // An absent key yields an empty set of flags, which differs from nullopt, the sign of a
    // malformed array.
    Flags flags;
    if (!obj.contains(strKey))
        return flags;
    if (!obj.value(strKey).isArray())
        return std::nullopt;
    for (const QJsonValue& value : obj.value(strKey).toArray()) {
        const std::optional<T> eValue = Lookup(table, value);
        if (!eValue)
            return std::nullopt;
        // Flags are or-ed together, so order and repeated names make no difference.
        flags |= *eValue;
    }
    return flags;
}

std::optional<int> NonNegative(const QJsonObject& obj, QStringView strKey)
{
    const std::optional<int> n = ResourceJson::ToInt(obj.value(strKey));
    // Accepts 0 to 32767. With both parts capped, sums such as x + width reach at most 65534 and
    // stay well inside int.
    if (!n || *n < 0 || *n > 32767)
        return std::nullopt;
    return n;
}

std::optional<SDialogControl> ParseControl(const QJsonObject& obj)
{
    SDialogControl control;
    const std::optional<int> nId = ResourceJson::ToInt(obj.value(u"id"));
    const std::optional<EControlKind> eKind = Lookup(kKinds, obj.value(u"kind"));
    const std::optional<ControlFlags> flags = ParseNames<ControlFlags>(kFlags, obj, u"flags");
    const std::optional<int> nX = NonNegative(obj, u"x");
    const std::optional<int> nY = NonNegative(obj, u"y");
    const std::optional<int> nW = NonNegative(obj, u"w");
    const std::optional<int> nH = NonNegative(obj, u"h");
    // Everything dereferenced below is checked here first. Zero width or height passes, as does a
    // negative id such as -1, which CDialogBuilder leaves out of its map.
    if (!nId || !eKind || !flags || !nX || !nY || !nW || !nH)
        return std::nullopt;
    // Text is optional, but a value of another type must be caught here because toString() would
    // quietly turn it into an empty string.
    if (obj.contains(u"text") && !obj.value(u"text").isString())
        return std::nullopt;
    control.m_nId = *nId;
    control.m_eKind = *eKind;
    control.m_strText = obj.value(u"text").toString();
    control.m_rcUnits = QRect(*nX, *nY, *nW, *nH);
    control.m_flags = *flags;
    return control;
}

std::optional<SDialogTemplate> FromObject(const QJsonObject& obj, int nId)
{
    SDialogTemplate dialog;
    // The id comes from the caller and not from the JSON.
    dialog.m_nId = nId;
    const std::optional<DialogStyles> styles = ParseNames<DialogStyles>(kStyles, obj, u"styles");
    const std::optional<int> nWidth = NonNegative(obj, u"width");
    const std::optional<int> nHeight = NonNegative(obj, u"height");
    // A missing or non-object font becomes an empty object, so the name check below rejects it
    // without a separate test.
    const QJsonObject font = obj.value(u"font").toObject();
    const std::optional<int> nPoints = ResourceJson::ToInt(font.value(u"size"));
    if (!styles || !nWidth || !nHeight || !font.value(u"name").isString() || !nPoints ||
        *nPoints <= 0 || *nPoints > 72 || !obj.value(u"controls").isArray())
        return std::nullopt;
    // Unlike a control's text, a caption that is missing or not a string simply becomes empty.
    dialog.m_strCaption = obj.value(u"caption").toString();
    dialog.m_styles = *styles;
    dialog.m_strFontName = font.value(u"name").toString();
    dialog.m_nPointSize = *nPoints;
    dialog.m_sizeUnits = QSize(*nWidth, *nHeight);
    // File order must be kept: CDialogBuilder joins an edit with the up-down right after it and
    // ties a label with a mnemonic to a later control that takes focus. An element that is not an
    // object turns into an empty one and fails in ParseControl.
    for (const QJsonValue& value : obj.value(u"controls").toArray()) {
        std::optional<SDialogControl> control = ParseControl(value.toObject());
        if (!control)
            return std::nullopt;
        dialog.m_lstControls.append(std::move(*control));
    }
    return dialog;
}

} // namespace

std::optional<SDialogTemplate> CDialogTemplate::Parse(const QByteArray& data, int nId)
{
    const std::optional<QJsonObject> obj = ResourceJson::ParseObject(data, nId);
    return obj ? FromObject(*obj, nId) : std::nullopt;
}

std::optional<SDialogTemplate> CDialogTemplate::Load(const CResourceModule& module, int nId)
{
    const std::optional<QJsonObject> obj = ResourceJson::Load(module, "dialogs", nId);
    return obj ? FromObject(*obj, nId) : std::nullopt;
}
