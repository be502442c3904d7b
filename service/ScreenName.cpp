/*
 * Tests a screen name for control characters, then for blanks at either end, then for the server's
 * name hidden behind soft hyphens. The first hit decides, and an empty name passes.
 */
#include "service/ScreenName.h"

#include <algorithm>

namespace {

constexpr unsigned char kNoBreakSpace = 0xA0;
constexpr unsigned char kSoftHyphen = 0xAD;

bool IsControl(unsigned char c)
{
    // 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no Windows-1252 character; they read as C1 controls.
    return c < 0x20 || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

bool IsBlank(unsigned char c)
{
    return c == ' ' || c == kNoBreakSpace || c == kSoftHyphen || (c >= '\t' && c <= '\r');
}

} // namespace

namespace ScreenName {

bool IsLookAlike(const QByteArray& strName, const QByteArray& strServer)
{
    if (strName.isEmpty())
        return false;
    // Where char is signed, 0xA0 would arrive as a negative number and match no constant, hence
    // the cast.
    const auto bytes = [&](auto pred) {
        return std::any_of(strName.begin(), strName.end(),
                           [&](char c) { return pred(static_cast<unsigned char>(c)); });
    };
    if (bytes(IsControl))
        return true;
    if (IsBlank(static_cast<unsigned char>(strName.front())) ||
        IsBlank(static_cast<unsigned char>(strName.back())))
        return true;
    // If the server is called Server, the bytes of Ser, 0xAD and ver reduce to Server and match.
    QByteArray strVisible = strName;
    strVisible.removeIf([](char c) { return static_cast<unsigned char>(c) == kSoftHyphen; });
    return strVisible == strServer;
}

} // namespace ScreenName
