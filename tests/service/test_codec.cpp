// Wire encoding of the chat record and the incremental decoder.

#include "service/CComData.h"
#include "service/CComDecoder.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using EResult = CComDecoder::EResult;

namespace {

// Turns raw bytes into unambiguous text. Printable ASCII stays as it is and everything else
// becomes \xHH. The backslash is escaped as well, so a literal "\x" in the data cannot be mistaken
// for an escape.
std::string Escaped(const QByteArray& bytes)
{
    std::string out;
    // Some rows carry tens of thousands of bytes, so only the first 48 are shown and the total
    // size is added at the end.
    const qsizetype nShown = std::min<qsizetype>(bytes.size(), 48);
    for (qsizetype i = 0; i < nShown; ++i) {
        // Where char is signed, 0xE9 would be negative, and the shift below would index before the
        // digit table. As unsigned it gives digits E and 9.
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += char(c);
        } else {
            static const char kDigits[] = "0123456789ABCDEF";
            out += "\\x";
            out += kDigits[c >> 4];
            out += kDigits[c & 0xF];
        }
    }
    if (nShown < bytes.size())
        out += "...(" + std::to_string(bytes.size()) + " bytes)";
    return out;
}

} // namespace

// Readable failure output for records and results.
void PrintTo(const CComData& msg, std::ostream* os)
{
    *os << "{name \"" << Escaped(msg.m_strName) << "\", icon " << msg.m_nIcon << ", text \""
        << Escaped(msg.m_strText) << "\", type " << msg.m_nType << ", address \""
        << Escaped(msg.m_strAddress) << "\", port " << msg.m_nPort << ", socket " << msg.m_nSocket
        << "}";
}

// The printers for the codec's types stand outside the unnamed namespace because GoogleTest finds
// PrintTo through the namespace of the type it prints.
void PrintTo(EResult r, std::ostream* os)
{
    *os << (r == EResult::Message ? "Message" : r == EResult::NeedMore ? "NeedMore" : "Violation");
}

namespace {

QByteArray Hex(const char* psz)
{
    return QByteArray::fromHex(psz); // spaces are skipped
}

// Canonical 1-byte prefix and the bytes, for short strings.
QByteArray Short(const QByteArray& str)
{
    // Holds for at most 254 bytes, since FF introduces the longer length forms. "bob" becomes 03
    // 62 6F 62.
    return char(str.size()) + str;
}

// Bytes that differ at every position, so a misplaced copy shows.
QByteArray Pattern(qsizetype n, int nSeed = 0)
{
    QByteArray out(n, Qt::Uninitialized);
    // Neighbours differ by 7 modulo 256, so seed 1 gives 01 08 0F and so on. The sequence repeats
    // after 256 bytes, and a shift by any other distance changes every byte.
    for (qsizetype i = 0; i < n; ++i)
        out[i] = char((i * 7 + nSeed) & 0xFF);
    return out;
}

// Little-endian UTF-16 of `text`, as the wide form carries it.
QByteArray Utf16Le(const std::u16string& text)
{
    QByteArray out;
    // Each 16-bit unit is written low byte first, so U+0160 becomes 60 01. A surrogate pair is
    // simply two units.
    for (char16_t c : text) {
        out.append(char(c & 0xFF));
        out.append(char(c >> 8));
    }
    return out;
}

// A plain string literal passed here is converted only up to its first zero byte. Parts that
// contain zeros must therefore come from Hex or from a QByteArray with an explicit size.
QByteArray Concat(std::initializer_list<QByteArray> parts)
{
    QByteArray out;
    for (const QByteArray& part : parts)
        out += part;
    return out;
}

// The arguments follow the order of the fields on the wire, whereas the constructor of CComData
// takes the type first.
CComData Msg(QByteArray name, qint32 nIcon, QByteArray text, qint32 nType, QByteArray address = {},
             qint32 nPort = 0, qint32 nSocket = 0)
{
    CComData msg(nType, std::move(name), nIcon, std::move(text));
    msg.m_strAddress = std::move(address);
    msg.m_nPort = nPort;
    msg.m_nSocket = nSocket;
    return msg;
}

const QByteArray kZeroInt = Hex("00 00 00 00");
// Kind 3, address empty, port and socket 0.
const QByteArray kChatTail = Hex("03 00 00 00  00  00 00 00 00  00 00 00 00");

::testing::AssertionResult SameBytes(const QByteArray& actual, const QByteArray& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    // If one array is the beginning of the other, the scan stops at the shorter size and one of
    // the two excerpts is empty.
    qsizetype i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i])
        ++i;
    return ::testing::AssertionFailure()
           << "sizes " << actual.size() << " and " << expected.size() << ", first difference at "
           << i << ": actual \"" << Escaped(actual.mid(i, 16)) << "\", expected \""
           << Escaped(expected.mid(i, 16)) << "\"";
}

struct SCodecRow
{
    const char* m_pszName;
    QByteArray m_wire;
    CComData m_msg;
    // False for input that is accepted but written differently by the encoder, such as a length in
    // a longer form than needed or 16-bit text.
    bool m_bCanonical; // the encoder writes exactly m_wire
};

const QByteArray kGreetingText = "Connected to server. Please Sign in now ...";

const CComData& Greeting()
{
    static const CComData greeting(COM_SIGNIN, "Server", -1, kGreetingText);
    return greeting;
}

// The sizes sit where the length form changes. Up to 254 one byte is enough. 255 becomes FF, then
// 16 bits: FF FF 00. 65533 is the last 16-bit length, because FFFE there marks wide text and FFFF
// leads on to 32 bits: 65534 is written FF FF FF FE FF 00 00.
std::vector<SCodecRow> CodecRows()
{
    const QByteArray n254 = Pattern(254, 1), t255 = Pattern(255, 2), t65533 = Pattern(65533, 3),
                     t65534 = Pattern(65534, 4), a70000 = Pattern(70000, 5);
    // 300 characters make 600 bytes, but the length in the wide form counts characters: 2C 01 is
    // 300.
    const QByteArray wide300 = Utf16Le(std::u16string(300, u'\u00E9'));

    // Wide text starts with FF FE FF, followed by a length in one of the usual forms. The units E9
    // 00 and AC 20 become the bytes E9 and 80, and a character without a counterpart, or a whole
    // surrogate pair, becomes one question mark. Literals such as "Ren\xE9" "e" are split because
    // the hex escape would otherwise take the following e as another digit.
    return {
        {"Greeting",
         Concat({Hex("06 53 65 72 76 65 72  FF FF FF FF  2B"), kGreetingText,
                 Hex("01 00 00 00  00  00 00 00 00  00 00 00 00")}),
         Greeting(), true},
        {"EmptyRecord", Hex("00 00000000 00 00000000 00 00000000 00000000"), CComData(), true},
        {"Name254", Concat({Hex("FE"), n254, Hex("05 00 00 00 00"), kChatTail}),
         Msg(n254, 5, "", 3), true},
        {"Text255", Concat({Short("a"), kZeroInt, Hex("FF FF 00"), t255, kChatTail}),
         Msg("a", 0, t255, 3), true},
        {"Text65533", Concat({Short("a"), kZeroInt, Hex("FF FD FF"), t65533, kChatTail}),
         Msg("a", 0, t65533, 3), true},
        {"Text65534",
         Concat({Short("a"), kZeroInt, Hex("FF FF FF FE FF 00 00"), t65534, kChatTail}),
         Msg("a", 0, t65534, 3), true},
        {"Address70000",
         Concat({Short("a"), kZeroInt, Hex("00 03 00 00 00  FF FF FF 70 11 01 00"), a70000,
                 kZeroInt, kZeroInt}),
         Msg("a", 0, "", 3, a70000), true},
        {"EightBitBytes",
         Concat({Short("Ren\xE9"
                       "e"),
                 kZeroInt, Short(QByteArray("\xFF\x00\x80 \x9D", 5)), kChatTail}),
         Msg("Ren\xE9"
             "e",
             0, QByteArray("\xFF\x00\x80 \x9D", 5), 3),
         true},

        // Longer length forms than needed: accepted, re-encoded in the short form.
        {"Name16BitLength", Concat({Hex("FF 03 00"), "Bob", kZeroInt, Hex("00"), kChatTail}),
         Msg("Bob", 0, "", 3), false},
        {"Text32BitLength",
         Concat({Short("a"), kZeroInt, Hex("FF FF FF 05 00 00 00"), "hello", kChatTail}),
         Msg("a", 0, "hello", 3), false},
        {"Empty16BitLength", Concat({Hex("FF 00 00"), kZeroInt, Hex("00"), kChatTail}),
         Msg("", 0, "", 3), false},
        {"Empty32BitLength",
         Concat({Short("a"), kZeroInt, Hex("00 03 00 00 00  FF FF FF 00 00 00 00"), kZeroInt,
                 kZeroInt}),
         Msg("a", 0, "", 3), false},

        // 16-bit characters, converted to Windows-1252.
        {"WideOneByteLength",
         Concat({Short("a"), kZeroInt, Hex("FF FE FF 02  E9 00 AC 20"), kChatTail}),
         Msg("a", 0, "\xE9\x80", 3), false},
        {"WideUnmappable",
         Concat({Short("a"), kZeroInt, Hex("FF FE FF 03  41 00 2D 4E 42 00"), kChatTail}),
         Msg("a", 0, "A?B", 3), false},
        {"WideSurrogatePair",
         Concat({Short("a"), kZeroInt, Hex("FF FE FF 03  3D D8 00 DE 21 00"), kChatTail}),
         Msg("a", 0, "?!", 3), false},
        {"Wide16BitLength",
         Concat({Short("a"), kZeroInt, Hex("FF FE FF FF 2C 01"), wide300, kChatTail}),
         Msg("a", 0, QByteArray(300, '\xE9'), 3), false},
        {"Wide32BitLength",
         Concat({Short("a"), kZeroInt, Hex("FF FE FF FF FF FF 03 00 00 00"), Utf16Le(u"abc"),
                 kChatTail}),
         Msg("a", 0, "abc", 3), false},
        {"WideEmptyName", Concat({Hex("FF FE FF 00"), kZeroInt, Hex("00"), kChatTail}),
         Msg("", 0, "", 3), false},
        {"WideAddress",
         Concat({Short("a"), kZeroInt, Hex("00 03 00 00 00  FF FE FF 02"), Utf16Le(u"\u0160x"),
                 kZeroInt, kZeroInt}),
         Msg("a", 0, "", 3, "\x8Ax"), false},

        // Kinds the server ignores are still read to the end.
        {"Kind0",
         Concat({Short("bob"), kZeroInt, Short("zero"),
                 Hex("00 00 00 00  00  00 00 00 00  00 00 00 00")}),
         Msg("bob", 0, "zero", 0), true},
        {"Kind8",
         Concat({Short("bob"), kZeroInt, Short("eight"),
                 Hex("08 00 00 00  00  00 00 00 00  00 00 00 00")}),
         Msg("bob", 0, "eight", 8), true},
        {"KindMinus1",
         Concat({Short("bob"), kZeroInt, Short("minus"),
                 Hex("FF FF FF FF  00  00 00 00 00  00 00 00 00")}),
         Msg("bob", 0, "minus", -1), true},

        {"NegativeIcon", Concat({Short("bob"), Hex("C0 1D FE FF"), Short("hi"), kChatTail}),
         Msg("bob", -123456, "hi", 3), true},
        {"IconMinInt", Concat({Short("bob"), Hex("00 00 00 80"), Short("hi"), kChatTail}),
         Msg("bob", INT_MIN, "hi", 3), true},
        {"TrailingFields",
         Concat({Short("bob"), Hex("02 00 00 00"), Short("hello all"), Hex("03 00 00 00"),
                 Short("192.168.1.20"), Hex("22 C8 00 00  11 00 00 00")}),
         Msg("bob", 2, "hello all", 3, "192.168.1.20", 51234, 17), true},
        {"TrailingExtremes",
         Concat({Short("bob"), kZeroInt, Short("x"), Hex("03 00 00 00"), Short("::1"),
                 Hex("FF FF FF FF  FF FF FF 7F")}),
         Msg("bob", 0, "x", 3, "::1", -1, INT_MAX), true},
    };
}

// Names the row in failure output, where GoogleTest would otherwise dump the bytes of the whole
// struct.
void PrintTo(const SCodecRow& row, std::ostream* os)
{
    *os << row.m_pszName;
}

class CodecTable : public ::testing::TestWithParam<SCodecRow>
{
};

// Runs each row through the encoder and then through the decoder in three ways: whole, byte by
// byte, and with part of another message behind it. The result must not depend on how the bytes
// were fed.
TEST_P(CodecTable, EncodesAndDecodes)
{
    const SCodecRow& row = GetParam();
    const QByteArray& wire = row.m_wire;
    const CComData& expected = row.m_msg;
    // Its values match no row, so any write to the output before a message is complete becomes
    // visible.
    const CComData sentinel = Msg("sentinel", 77, "untouched", 99, "addr", 1, 2);

    // Encoder.
    const QByteArray encoded = expected.Encode();
    if (row.m_bCanonical) {
        EXPECT_TRUE(SameBytes(encoded, wire));
    }
    // The size calculated in advance must agree with the bytes written, also for rows whose wire
    // form is not the encoder's own.
    EXPECT_EQ(expected.EncodedSize(), encoded.size());
    {
        // Decodes the encoder's own output. For rows that are not canonical this differs from
        // m_wire, so both forms have to lead to the same record.
        CComData back;
        qsizetype nUsed = 0;
        ASSERT_EQ(CComDecoder::Decode(encoded.constData(), encoded.size(),
                                      CComDecoder::kDefaultMaxMessage, back, nUsed),
                  EResult::Message);
        EXPECT_EQ(nUsed, encoded.size());
        EXPECT_EQ(back, expected);
    }

    // Fed whole.
    {
        CComData out;
        qsizetype nUsed = 0;
        ASSERT_EQ(CComDecoder::Decode(wire.constData(), wire.size(),
                                      CComDecoder::kDefaultMaxMessage, out, nUsed),
                  EResult::Message);
        EXPECT_EQ(nUsed, wire.size());

        CComDecoder decoder;
        decoder.Feed(wire);
        // The static call above has already filled this record. Resetting it ensures that the
        // comparison sees what the decoder object wrote.
        out = sentinel;
        ASSERT_EQ(decoder.Next(out), EResult::Message);
        EXPECT_EQ(out, expected);
        EXPECT_TRUE(decoder.IsBufferEmpty());
        out = sentinel;
        EXPECT_EQ(decoder.Next(out), EResult::NeedMore);
        EXPECT_EQ(out, sentinel);
    }

    // Fed one byte at a time: nothing until the last byte.
    {
        CComDecoder decoder;
        CComData out = sentinel;
        // Stops one byte short of the end. The smallest record is 19 bytes, so there is always a
        // last byte left to feed separately.
        for (qsizetype i = 0; i + 1 < wire.size(); ++i) {
            decoder.Feed(wire.constData() + i, 1);
            const EResult r = decoder.Next(out);
            if (r != EResult::NeedMore || !(out == sentinel)) {
                ADD_FAILURE() << "after byte " << i << ": " << ::testing::PrintToString(r);
                // One failure is enough; without the break a row of 70000 bytes could report one
                // for nearly each byte.
                break;
            }
        }
        decoder.Feed(wire.constData() + wire.size() - 1, 1);
        ASSERT_EQ(decoder.Next(out), EResult::Message);
        EXPECT_EQ(out, expected);
        EXPECT_TRUE(decoder.IsBufferEmpty());
    }

    // Followed by the start of the next message, which stays buffered until it is complete.
    {
        const QByteArray next = Greeting().Encode();
        CComDecoder decoder;
        // The five extra bytes are 06 and "Serv", so the second message breaks off inside its
        // name. They must neither be used up with the first message nor be lost.
        decoder.Feed(wire + next.first(5));
        CComData out;
        ASSERT_EQ(decoder.Next(out), EResult::Message);
        EXPECT_EQ(out, expected);
        EXPECT_FALSE(decoder.IsBufferEmpty());
        EXPECT_EQ(decoder.Buffered(), 5);
        out = sentinel;
        EXPECT_EQ(decoder.Next(out), EResult::NeedMore);
        EXPECT_EQ(out, sentinel);
        // Only the rest is fed. The greeting can be complete only if the decoder kept the first
        // five bytes through the call that returned NeedMore.
        decoder.Feed(next.sliced(5));
        ASSERT_EQ(decoder.Next(out), EResult::Message);
        EXPECT_EQ(out, Greeting());
        EXPECT_TRUE(decoder.IsBufferEmpty());
    }
}

// GoogleTest needs unique names of letters, digits and underscores here, so m_pszName must keep to
// that.
INSTANTIATE_TEST_SUITE_P(Rows, CodecTable, ::testing::ValuesIn(CodecRows()),
                         [](const auto& info) { return std::string(info.param.m_pszName); });

TEST(CodecEncoder, GreetingIsTheSixtyEightByteExample)
{
    const QByteArray wire = Greeting().Encode();
    // 7 bytes of name, 4 of icon, 1 + 43 of text, 4 of type, 1 for the empty address and 4 each
    // for port and socket make 68.
    EXPECT_EQ(wire.size(), 68);
    EXPECT_EQ(kGreetingText.size(), 43);
    // The nine zeros are the length byte of the empty address, the port and the socket.
    EXPECT_TRUE(wire.endsWith(QByteArray(9, '\0')));
}

TEST(CodecEncoder, SerializeAppendsToExistingBytes)
{
    const CComData msg = Msg("bob", 2, "hello", 3, "10.0.0.1", 4000, 9);
    QByteArray out("already here");
    msg.Serialize(out);
    EXPECT_TRUE(SameBytes(out, "already here" + msg.Encode()));
    // The second call must append as well, so that several messages can be collected in one
    // buffer.
    msg.Serialize(out);
    EXPECT_TRUE(SameBytes(out, "already here" + msg.Encode() + msg.Encode()));
}

// Returns the bytes currently allocated, or 0 without glibc, where the comparison made with it
// holds trivially.
std::size_t HeapInUse()
{
#ifdef __GLIBC__
    const struct mallinfo2 info = mallinfo2();
    // glibc serves large blocks by mmap and counts them only in hblkhd, so a huge buffer would be
    // missing from uordblks alone.
    return info.uordblks + info.hblkhd;
#else
    return 0;
#endif
}

struct SViolationRow
{
    const char* m_pszName;
    qsizetype m_nCap;
    // The message up to and including the byte that makes it a violation.
    QByteArray m_bytes;
};

void PrintTo(const SViolationRow& row, std::ostream* os)
{
    *os << row.m_pszName;
}

class CodecViolations : public ::testing::TestWithParam<SViolationRow>
{
};

// Every shorter prefix must still ask for more, and the last byte of the row must tip it over. An
// oversized message is thus refused on its announced length, before its content arrives.
TEST_P(CodecViolations, ReportedOnceThePrefixHasArrived)
{
    const SViolationRow& row = GetParam();
    const CComData sentinel = Msg("sentinel", 77, "untouched", 99);

    // Measured before the decoder exists, so its own buffer counts towards the growth.
    const std::size_t nHeapBefore = HeapInUse();
    CComDecoder decoder(row.m_nCap);
    CComData out = sentinel;
    for (qsizetype i = 0; i + 1 < row.m_bytes.size(); ++i) {
        decoder.Feed(row.m_bytes.constData() + i, 1);
        const EResult r = decoder.Next(out);
        if (r != EResult::NeedMore) {
            ADD_FAILURE() << "after byte " << i << ": " << ::testing::PrintToString(r);
            break;
        }
    }
    decoder.Feed(row.m_bytes.constData() + row.m_bytes.size() - 1, 1);
    EXPECT_EQ(decoder.Next(out), EResult::Violation);
    EXPECT_EQ(out, sentinel);
    // Only what has arrived is held.
    EXPECT_EQ(decoder.Buffered(), row.m_bytes.size());
    // A decoder that reserved the announced length would fail here: the row LengthOfTheWholeCap
    // alone announces 1048576 bytes, four times the margin.
    EXPECT_LT(HeapInUse(), nHeapBefore + 256 * 1024);

    // More bytes do not turn it into a message.
    decoder.Feed(QByteArray(64, 'x'));
    // The violation is permanent for this decoder: asking again gives the same answer, however
    // much is fed.
    EXPECT_EQ(decoder.Next(out), EResult::Violation);
}

// With a cap of 64, a name of 0x41 = 65 bytes is too long by itself. In TextOverSmallCap the four
// FF are the icon, and 0x35 announces 53 bytes: 7 + 4 + 1 + 53 = 65. The length of the whole cap
// fails because its own prefix already takes 7 bytes. A wide marker may not follow another one.
INSTANTIATE_TEST_SUITE_P(
    Rows, CodecViolations,
    ::testing::Values(
        SViolationRow{"NameOverSmallCap", 64, Hex("41")},
        SViolationRow{"TextOverSmallCap", 64, Concat({Short("Server"), Hex("FF FF FF FF  35")})},
        SViolationRow{"Text16BitOverSmallCap", 64, Concat({Hex("00"), kZeroInt, Hex("FF 00 01")})},
        // The cap counts bytes: 31 characters are 62 bytes.
        SViolationRow{"WideCountsBytes", 64, Hex("FF FE FF 1F")},
        SViolationRow{"Length32BitMax", CComDecoder::kDefaultMaxMessage,
                      Hex("FF FF FF FF FF FF FF")},
        SViolationRow{"WideLength32BitMax", CComDecoder::kDefaultMaxMessage,
                      Hex("FF FE FF FF FF FF FF FF FF FF")},
        SViolationRow{"LengthOfTheWholeCap", CComDecoder::kDefaultMaxMessage,
                      Hex("FF FF FF 00 00 10 00")},
        SViolationRow{"WideMarkerTwice", CComDecoder::kDefaultMaxMessage, Hex("FF FE FF FF FE FF")},
        SViolationRow{"WideMarkerTwiceInText", CComDecoder::kDefaultMaxMessage,
                      Concat({Short("bob"), kZeroInt, Hex("FF FE FF FF FE FF")})}),
    [](const auto& info) { return std::string(info.param.m_pszName); });

// The cap applies to the whole encoded message, not only to its text. Fixed fields and one-byte
// lengths take 19 bytes, so 45 + 19 = 64 just fits. The large text needs a seven-byte length,
// which makes 25: 1048551 + 25 = 1048576.
TEST(CodecCap, MessageOfExactlyTheCapIsAccepted)
{
    struct SRow
    {
        qsizetype m_nCap;
        qsizetype m_nTextLength;
        qsizetype m_nMessageSize;
        EResult m_expected;
    };
    const SRow rows[] = {
        {64, 45, 64, EResult::Message},
        {64, 46, 65, EResult::Violation},
        {CComDecoder::kDefaultMaxMessage, 1048551, 1048576, EResult::Message},
        {CComDecoder::kDefaultMaxMessage, 1048552, 1048577, EResult::Violation},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << "cap " << row.m_nCap << ", size " << row.m_nMessageSize);
        const CComData msg = Msg("", 0, QByteArray(row.m_nTextLength, 'z'), 3);
        const QByteArray wire = msg.Encode();
        // Guards the table itself: if the encoding changed size, the rows would no longer sit
        // exactly on the cap and one byte above it.
        ASSERT_EQ(wire.size(), row.m_nMessageSize);

        CComDecoder decoder(row.m_nCap);
        // The message is fed complete, so one byte too many is refused even when nothing is left
        // to wait for.
        decoder.Feed(wire);
        CComData out;
        EXPECT_EQ(decoder.Next(out), row.m_expected);
        if (row.m_expected == EResult::Message) {
            EXPECT_EQ(out, msg);
            EXPECT_TRUE(decoder.IsBufferEmpty());
        }
    }
}

} // namespace
