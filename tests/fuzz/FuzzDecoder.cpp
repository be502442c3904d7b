// Fuzzing of the wire decoder. The stream is decoded whole (CComDecoder::Decode from the front,
// again and again) and in pieces (Feed, then Next until it stops), at three caps; the two ways
// and the three caps must agree, every record must survive re-encoding, and the decoder must
// never hold more than it was fed.
//
// Input layout: byte 0 picks the piece sizes (0: sizes of 0 to 64 drawn from byte 1; otherwise
// that fixed size), byte 2 a small cap (16 + 4 * value); the rest is the stream.

#include "service/CComData.h"
#include "service/CComDecoder.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using EResult = CComDecoder::EResult;

// Three empty strings and four integers.
constexpr qsizetype kMinMessage = 3 + 4 * 4;
constexpr qsizetype kHeader = 3;
constexpr qsizetype kMediumCap = 4096;

struct SOutcome
{
    std::vector<CComData> vecRecords;
    std::vector<qsizetype> vecSizes;
    EResult eFinal = EResult::NeedMore;
    qsizetype nLeft = 0; // bytes after the last whole record
};

// A record that a decoder must not produce: Next leaves its argument alone unless it returns
// a message.
CComData Sentinel()
{
    CComData msg(-12345, "sentinel-name", 777, "sentinel-text");
    msg.m_strAddress = "sentinel-address";
    msg.m_nPort = 4321;
    msg.m_nSocket = -99;
    return msg;
}

// A decoded record encodes to at most the bytes it came from, and decodes back unchanged;
// every strict prefix of its encoding is incomplete, never a message or a violation.
void CheckRecord(const CComData& msg, qsizetype nUsed, qsizetype nCap)
{
    const QByteArray encoded = msg.Encode();
    FUZZ_CHECK(encoded.size() == msg.EncodedSize());
    FUZZ_CHECK(encoded.size() <= nUsed);
    CComData back;
    qsizetype nBack = -1;
    FUZZ_CHECK(CComDecoder::Decode(encoded.constData(), encoded.size(), nCap, back, nBack) ==
               EResult::Message);
    FUZZ_CHECK(nBack == encoded.size());
    FUZZ_CHECK(back == msg);
    CComData partial = Sentinel();
    qsizetype nPartial = -1;
    FUZZ_CHECK(CComDecoder::Decode(encoded.constData(), encoded.size() - 1, nCap, partial,
                                   nPartial) == EResult::NeedMore);
    FUZZ_CHECK(partial == Sentinel());
    FUZZ_CHECK(nPartial == -1);
}

SOutcome DecodeWhole(const char* pData, qsizetype nSize, qsizetype nCap)
{
    SOutcome outcome;
    qsizetype nPos = 0;
    bool bStopped = false;
    // Every message takes at least kMinMessage bytes, so this ends long before the bound.
    for (qsizetype nRound = 0; nRound <= nSize; ++nRound) {
        CComData msg = Sentinel();
        qsizetype nUsed = -1;
        const EResult r = CComDecoder::Decode(pData + nPos, nSize - nPos, nCap, msg, nUsed);
        if (r != EResult::Message) {
            FUZZ_CHECK(msg == Sentinel());
            FUZZ_CHECK(nUsed == -1);
            outcome.eFinal = r;
            bStopped = true;
            break;
        }
        FUZZ_CHECK(nUsed >= kMinMessage);
        FUZZ_CHECK(nUsed <= nSize - nPos);
        FUZZ_CHECK(nUsed <= nCap);
        CheckRecord(msg, nUsed, nCap);
        nPos += nUsed;
        outcome.vecRecords.push_back(std::move(msg));
        outcome.vecSizes.push_back(nUsed);
    }
    FUZZ_CHECK(bStopped);
    outcome.nLeft = nSize - nPos;
    return outcome;
}

// Small xorshift generator for the piece sizes.
class CPieces
{
public:
    CPieces(unsigned char nMode, unsigned char nSeed) : m_nFixed(nMode), m_nState(nSeed + 1u) {}

    qsizetype NextSize()
    {
        if (m_nFixed != 0)
            return m_nFixed;
        m_nState ^= m_nState << 13;
        m_nState ^= m_nState >> 17;
        m_nState ^= m_nState << 5;
        return static_cast<qsizetype>(m_nState % 65);
    }

private:
    unsigned m_nFixed;
    std::uint32_t m_nState;
};

// Feeds the stream in pieces; after each piece takes every record the decoder can give and
// compares it with the whole decoding.
void CheckPieces(const char* pData, qsizetype nSize, qsizetype nCap, const SOutcome& whole,
                 unsigned char nMode, unsigned char nSeed)
{
    CComDecoder decoder(nCap);
    CPieces pieces(nMode, nSeed);
    qsizetype nFed = 0;
    qsizetype nConsumed = 0;
    std::size_t nRecords = 0;
    EResult eLast = EResult::NeedMore;
    FUZZ_CHECK(decoder.IsBufferEmpty());
    // Zero-sized pieces are allowed, so the bound is twice the stream plus one last piece.
    for (qsizetype nRound = 0; nFed < nSize && nRound <= 2 * nSize + 1; ++nRound) {
        qsizetype nPiece = pieces.NextSize();
        if (nPiece > nSize - nFed || nRound == 2 * nSize + 1)
            nPiece = nSize - nFed;
        decoder.Feed(pData + nFed, nPiece);
        nFed += nPiece;
        FUZZ_CHECK(decoder.Buffered() == nFed - nConsumed);
        FUZZ_CHECK(decoder.Buffered() <= nFed);
        FUZZ_CHECK(decoder.IsBufferEmpty() == (decoder.Buffered() == 0));
        // At most every remaining whole record, then one result that is not a message.
        const std::size_t nMaxNext = whole.vecRecords.size() - nRecords + 1;
        for (std::size_t nNext = 0; nNext < nMaxNext; ++nNext) {
            CComData msg = Sentinel();
            eLast = decoder.Next(msg);
            if (eLast != EResult::Message) {
                FUZZ_CHECK(msg == Sentinel());
                break;
            }
            FUZZ_CHECK(nRecords < whole.vecRecords.size());
            FUZZ_CHECK(msg == whole.vecRecords[nRecords]);
            nConsumed += whole.vecSizes[nRecords];
            ++nRecords;
            FUZZ_CHECK(decoder.Buffered() == nFed - nConsumed);
        }
        FUZZ_CHECK(eLast != EResult::Message);
        FUZZ_CHECK(decoder.Buffered() == nFed - nConsumed);
        if (eLast == EResult::Violation) {
            // Refused for good: nothing after the refused message changes the answer.
            FUZZ_CHECK(whole.eFinal == EResult::Violation);
            FUZZ_CHECK(nRecords == whole.vecRecords.size());
        }
    }
    FUZZ_CHECK(nFed == nSize);
    FUZZ_CHECK(nRecords == whole.vecRecords.size());
    FUZZ_CHECK(eLast == whole.eFinal);
    FUZZ_CHECK(decoder.Buffered() == whole.nLeft);
    CComData msg = Sentinel();
    FUZZ_CHECK(decoder.Next(msg) == whole.eFinal);
    FUZZ_CHECK(msg == Sentinel());
    decoder.Clear();
    FUZZ_CHECK(decoder.IsBufferEmpty());
    FUZZ_CHECK(decoder.Next(msg) == EResult::NeedMore);
}

// What a lower cap accepts, a higher one accepts the same; where the lower cap refuses, the
// higher one refuses too, still waits, or finds a message larger than the lower cap.
void CheckCaps(const SOutcome& lower, qsizetype nLowerCap, const SOutcome& higher)
{
    const std::size_t n = lower.vecRecords.size();
    FUZZ_CHECK(higher.vecRecords.size() >= n);
    for (std::size_t i = 0; i < n; ++i) {
        FUZZ_CHECK(higher.vecRecords[i] == lower.vecRecords[i]);
        FUZZ_CHECK(higher.vecSizes[i] == lower.vecSizes[i]);
    }
    if (lower.eFinal == EResult::NeedMore) {
        FUZZ_CHECK(higher.vecRecords.size() == n);
        FUZZ_CHECK(higher.eFinal == EResult::NeedMore);
        FUZZ_CHECK(higher.nLeft == lower.nLeft);
    } else if (higher.vecRecords.size() > n) {
        FUZZ_CHECK(higher.vecSizes[n] > nLowerCap);
    }
}

} // namespace

extern "C" int VELINTO_FUZZ_ENTRY(const std::uint8_t* pInput, std::size_t nInput)
{
    if (nInput < static_cast<std::size_t>(kHeader))
        return 0;
    const unsigned char nMode = pInput[0];
    const unsigned char nSeed = pInput[1];
    const qsizetype nSmallCap = 16 + 4 * qsizetype(pInput[2]);
    const char* pData = reinterpret_cast<const char*>(pInput) + kHeader;
    const qsizetype nSize = static_cast<qsizetype>(nInput) - kHeader;

    const qsizetype caps[] = {nSmallCap, kMediumCap, CComDecoder::kDefaultMaxMessage};
    std::vector<SOutcome> vecOutcomes;
    for (const qsizetype nCap : caps)
        vecOutcomes.push_back(DecodeWhole(pData, nSize, nCap));
    // Piecewise at the small cap and at the default one (the middle cap lies between them).
    CheckPieces(pData, nSize, caps[0], vecOutcomes[0], nMode, nSeed);
    CheckPieces(pData, nSize, caps[2], vecOutcomes[2], nMode, nSeed);
    CheckCaps(vecOutcomes[0], caps[0], vecOutcomes[1]);
    CheckCaps(vecOutcomes[1], caps[1], vecOutcomes[2]);
    return 0;
}

// Starting inputs: well-formed streams in every string form, and a few that must be refused.
std::vector<std::pair<const char*, QByteArray>> FuzzDecoderSeeds()
{
    const auto header = [](int nMode, int nSeed, int nCap) {
        return QByteArray() + char(nMode) + char(nSeed) + char(nCap);
    };
    CComData greeting(COM_SIGNIN, "Server", -1, "Connected to server. Please Sign in now ...");
    CComData chat(COM_CHAT, "Alice", 3, "hello everybody");
    chat.m_strAddress = "127.0.0.1";
    chat.m_nPort = 40000;
    chat.m_nSocket = 7;
    const CComData longText(COM_CHAT, "Bob", 1, QByteArray(255, 'x'));
    const CComData bigText(COM_PRIVATE, "Bob", 1, "Alice: " + QByteArray(2000, 'y'));
    const QByteArray stream = greeting.Encode() + chat.Encode() + longText.Encode() +
                              CComData(0, "", 0, "").Encode() + CComData(8, "a", -1, "").Encode();

    // A name in 16-bit characters ("Zoé"), then a text with a 32-bit length of 5.
    QByteArray wide = QByteArray::fromHex("fffeff03") + QByteArray("Z\0o\0\xe9\0", 6);
    wide += QByteArray::fromHex("02000000") + QByteArray::fromHex("ffffff05000000") + "hello";
    wide += QByteArray::fromHex("03000000") + QByteArray::fromHex("00") +
            QByteArray::fromHex("0000000000000000");

    // The wide marker twice, and a length past any cap.
    const QByteArray nested = QByteArray::fromHex("fffefffffeff0300");
    const QByteArray huge = chat.Encode() + QByteArray::fromHex("ffffffffffff7f") + "abc";

    return {
        {"stream-varying", header(0, 1, 0) + stream},
        {"stream-bytewise", header(1, 0, 10) + stream},
        {"stream-sevens", header(7, 0, 100) + stream + stream.left(30)},
        {"wide-name", header(0, 42, 3) + wide + greeting.Encode()},
        {"nested-marker", header(2, 0, 0) + chat.Encode() + nested},
        {"huge-length", header(0, 9, 255) + huge},
        {"above-small-cap", header(64, 0, 255) + bigText.Encode() + chat.Encode()},
        // A cap of 20: a message of exactly 20 bytes passes, one of 21 is refused.
        {"exact-cap", header(5, 0, 1) + CComData(COM_CHAT, "a", 0, "").Encode() +
                          CComData(COM_CHAT, "ab", 0, "").Encode()},
    };
}
