// Filling %s, %d and %i placeholders of string-table texts.

#include "platform/TextFormat.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct SFillRow
{
    const char* m_pszName;
    const char* m_pszPattern;
    // An initializer_list only refers to its array; here that array lives as long as the static
    // table itself.
    std::initializer_list<const char*> m_args;
    const char* m_pszExpected;
};

// A placeholder without an argument becomes empty and surplus arguments are dropped. In "%%s" the
// pair turns into one percent sign first, so the s after it is plain text and "x" goes unused.
// Conversions other than %s, %d and %i stay as written.
const SFillRow kFillRows[] = {
    {"string", "Welcome %s. Session started!", {"Bob"}, "Welcome Bob. Session started!"},
    {"numbers",
     "Valid range is between %d and %d.",
     {"1500", "65000"},
     "Valid range is between 1500 and 65000."},
    {"i", "%i Com", {"12"}, "12 Com"},
    {"mixed in order", "%s: %d/%i", {"a", "1", "2"}, "a: 1/2"},
    {"percent", "100%% of %s", {"you"}, "100% of you"},
    {"percent before s", "%%s", {"x"}, "%s"},
    {"fewer args", "%s and %s", {"one"}, "one and "},
    {"no args", "%s!", {}, "!"},
    {"more args", "%s", {"one", "two"}, "one"},
    {"argument not expanded", "%s says %s", {"%s%d%%", "hi"}, "%s%d%% says hi"},
    {"other conversion kept", "%x %5d", {"a"}, "%x %5d"},
    {"lone percent at end", "50%", {"a"}, "50%"},
    {"empty pattern", "", {"a"}, ""},
};

// Fill takes an initializer list; spread up to three table arguments into one.
template <typename Text> Text FillWith(const Text& pattern, const std::vector<Text>& a)
{
    // The length of a braced list is fixed in the source, so each count needs its own call. The
    // default branch reads a[2] and passes three arguments, so a row with four would lose the
    // last.
    switch (a.size()) {
    case 0:
        return TextFormat::Fill(pattern, {});
    case 1:
        return TextFormat::Fill(pattern, {a[0]});
    case 2:
        return TextFormat::Fill(pattern, {a[0], a[1]});
    default:
        return TextFormat::Fill(pattern, {a[0], a[1], a[2]});
    }
}

TEST(TextFormat, FillsPlaceholdersInOrder)
{
    for (const SFillRow& row : kFillRows) {
        SCOPED_TRACE(row.m_pszName);
        // Both overloads, with the same rows.
        std::vector<QByteArray> args8;
        std::vector<QString> args16;
        for (const char* psz : row.m_args) {
            args8.emplace_back(psz);
            args16.push_back(QString::fromUtf8(psz));
        }
        EXPECT_EQ(FillWith(QByteArray(row.m_pszPattern), args8), QByteArray(row.m_pszExpected));
        EXPECT_EQ(FillWith(QString::fromUtf8(row.m_pszPattern), args16),
                  QString::fromUtf8(row.m_pszExpected));
    }
}

TEST(TextFormat, KeepsEightBitBytesAndWideCharacters)
{
    // These bytes are not valid UTF-8, so a detour through UTF-8 text would change them; they have
    // to come out as they went in.
    EXPECT_EQ(TextFormat::Fill(QByteArray("\xE9%s\x80"), {QByteArray("\xFF")}),
              QByteArray("\xE9\xFF\x80"));
    EXPECT_EQ(TextFormat::Fill(QStringLiteral(u"%s a rejoint \u20AC"), {QStringLiteral(u"Zoë")}),
              QStringLiteral(u"Zoë a rejoint \u20AC"));
}

} // namespace
