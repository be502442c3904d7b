// Windows-1252 <-> Unicode.

#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <QSet>

#include <string>

namespace {

// Checks conversion between single bytes and Unicode in both directions, from the full byte range
// to selected mappings and text that has no byte. FromU16 passes UTF-16 units to a QString with an
// explicit length, so rows can contain broken surrogates. The last test enters through raw
// little-endian bytes instead and expects the same replacement by question marks.
QString FromU16(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

TEST(CodePage, EveryByteRoundTripsThroughADistinctCharacter)
{
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = CodePage::ToUnicode(all);
    ASSERT_EQ(text.size(), 256);
    QSet<char16_t> distinct;
    for (QChar c : text)
        distinct.insert(c.unicode());
    // Distinct characters are what make the way back unambiguous. If two bytes gave the same
    // character, the set would hold 255 entries.
    EXPECT_EQ(distinct.size(), 256);
    EXPECT_EQ(CodePage::FromUnicode(text), all);
}

TEST(CodePage, KnownMappingsBothWays)
{
    struct SRow
    {
        unsigned char m_byte;
        char16_t m_char;
    };
    const SRow rows[] = {
        {0x00, 0x0000},
        {0x41, 0x0041},
        {0x7F, 0x007F},
        {0x80, 0x20AC},
        {0x85, 0x2026},
        {0x8A, 0x0160},
        {0x99, 0x2122},
        {0x9F, 0x0178},
        {0xA0, 0x00A0},
        {0xE9, 0x00E9},
        {0xFF, 0x00FF},
        // Undefined in the code page: the C1 control of the same value, and back.
        {0x81, 0x0081},
        {0x8D, 0x008D},
        {0x8F, 0x008F},
        {0x90, 0x0090},
        {0x9D, 0x009D},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(::testing::Message() << "byte " << int(row.m_byte));
        // Built by count and value, so byte 0x00 gives an array of length 1 and not an empty
        // string.
        const QByteArray byte(1, char(row.m_byte));
        EXPECT_EQ(CodePage::ToUnicode(byte), QString(QChar(row.m_char)));
        EXPECT_EQ(CodePage::FromUnicode(QString(QChar(row.m_char))), byte);
    }
}

TEST(CodePage, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    struct SRow
    {
        const char* m_pszName;
        std::u16string m_text;
        QByteArray m_expected;
    };
    const SRow rows[] = {
        {"cjk", u"\u4E2D", "?"},
        {"latin extended", u"a\u0100b", "a?b"},
        // C1 controls whose byte holds another character in the code page.
        {"c1 with a mapped byte", {0x0080, 0x0099}, "??"},
        {"surrogate pair", u"a\U0001F600b", "a?b"},
        {"two pairs", u"\U0001F600\U0001F601", "??"},
        {"lone high", {u'a', 0xD83D, u'b'}, "a?b"},
        {"lone low", {u'a', 0xDE00, u'b'}, "a?b"},
        {"high at the end", {u'a', 0xD83D}, "a?"},
        {"high then pair", {0xD83D, 0xD83D, 0xDE00}, "??"},
        {"mixed", u"caf\u00E9 \u20AC5",
         "caf\xE9 \x80"
         "5"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.m_pszName);
        EXPECT_EQ(CodePage::FromUnicode(FromU16(row.m_text)), row.m_expected);
    }
}

TEST(CodePage, LittleEndianUtf16)
{
    struct SRow
    {
        QByteArray m_utf16;
        QByteArray m_expected;
    };
    // The bytes 41 00 E9 00 AC 20 are the units 0041, 00E9 and 20AC. The last row needs an
    // explicit length of 2, because its expected text begins with a zero byte.
    const SRow rows[] = {
        {QByteArray(), QByteArray()},
        {QByteArray::fromHex("41 00 E9 00 AC 20"), "A\xE9\x80"},
        {QByteArray::fromHex("20 AC"), "?"}, // U+AC20, not the euro sign
        {QByteArray::fromHex("2D 4E"), "?"},
        {QByteArray::fromHex("3D D8 00 DE 21 00"), "?!"},
        {QByteArray::fromHex("00 00 41 00"), QByteArray("\0A", 2)},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.m_utf16.toHex(' ').toStdString());
        // The length argument counts 16-bit units, hence half the number of bytes.
        EXPECT_EQ(CodePage::FromUtf16Le(row.m_utf16.constData(), row.m_utf16.size() / 2),
                  row.m_expected);
    }
}

} // namespace
