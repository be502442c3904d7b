#include "service/CComDecoder.h"

#include "platform/CodePage.h"

#include <cstring>

namespace {

using EResult = CComDecoder::EResult;

// Reads fields from a byte range; every read checks what has arrived and the size cap.
class CFieldReader
{
public:
    // A measuring reader only walks the prefixes: it allocates and copies nothing.
    CFieldReader(const char* pData, qsizetype nSize, qsizetype nMax, bool bMeasure)
        : m_p(reinterpret_cast<const unsigned char*>(pData)), m_nSize(nSize), m_nMax(nMax),
          m_bMeasure(bMeasure)
    {
    }

    qsizetype Position() const { return m_nPos; }

    EResult ReadInt(qint32& n)
    {
        quint32 u = 0;
        if (const EResult r = ReadRaw(4, u); r != EResult::Message)
            return r;
        n = static_cast<qint32>(u);
        return EResult::Message;
    }

    EResult ReadString(QByteArray& str)
    {
        qint64 nLength = 0;
        bool bWide = false;
        if (const EResult r = ReadLength(nLength, bWide, true); r != EResult::Message)
            return r;
        const qint64 nBytes = bWide ? 2 * nLength : nLength;
        if (const EResult r = Reserve(nBytes); r != EResult::Message)
            return r;
        const char* pText = reinterpret_cast<const char*>(m_p + m_nPos);
        if (bWide && !m_bMeasure)
            str = CodePage::FromUtf16Le(pText, static_cast<qsizetype>(nLength));
        else if (!m_bMeasure)
            str = QByteArray(pText, static_cast<qsizetype>(nBytes));
        m_nPos += static_cast<qsizetype>(nBytes);
        return EResult::Message;
    }

private:
    // Makes sure `n` more bytes fit under the cap and have arrived.
    EResult Reserve(qint64 n)
    {
        if (n > m_nMax - m_nPos)
            return EResult::Violation;
        if (n > m_nSize - m_nPos)
            return EResult::NeedMore;
        return EResult::Message;
    }

    template <typename T> EResult ReadRaw(int nBytes, T& value)
    {
        if (const EResult r = Reserve(nBytes); r != EResult::Message)
            return r;
        value = 0;
        for (int i = 0; i < nBytes; ++i)
            value |= static_cast<T>(m_p[m_nPos + i]) << (8 * i);
        m_nPos += nBytes;
        return EResult::Message;
    }

    // 1-byte length; 0xFF then a 16-bit one; 0xFFFF then a 32-bit one; 0xFFFE announces a
    // string of 16-bit characters whose length follows again (once only).
    EResult ReadLength(qint64& nLength, bool& bWide, bool bMayBeWide)
    {
        quint8 b = 0;
        if (const EResult r = ReadRaw(1, b); r != EResult::Message)
            return r;
        if (b < 0xFF) {
            nLength = b;
            return EResult::Message;
        }
        quint16 w = 0;
        if (const EResult r = ReadRaw(2, w); r != EResult::Message)
            return r;
        if (w == 0xFFFE) {
            if (!bMayBeWide)
                return EResult::Violation;
            bWide = true;
            return ReadLength(nLength, bWide, false);
        }
        if (w == 0xFFFF) {
            quint32 u = 0;
            if (const EResult r = ReadRaw(4, u); r != EResult::Message)
                return r;
            nLength = u;
            return EResult::Message;
        }
        nLength = w;
        return EResult::Message;
    }

    const unsigned char* m_p;
    qsizetype m_nSize;
    qsizetype m_nMax;
    qsizetype m_nPos = 0;
    bool m_bMeasure;
};

// Reads the seven fields in wire order.
EResult ReadRecord(CFieldReader& reader, CComData& msg)
{
    EResult r = reader.ReadString(msg.m_strName);
    if (r == EResult::Message)
        r = reader.ReadInt(msg.m_nIcon);
    if (r == EResult::Message)
        r = reader.ReadString(msg.m_strText);
    if (r == EResult::Message)
        r = reader.ReadInt(msg.m_nType);
    if (r == EResult::Message)
        r = reader.ReadString(msg.m_strAddress);
    if (r == EResult::Message)
        r = reader.ReadInt(msg.m_nPort);
    if (r == EResult::Message)
        r = reader.ReadInt(msg.m_nSocket);
    return r;
}

} // namespace

CComDecoder::EResult CComDecoder::Decode(const char* pData, qsizetype nSize, qsizetype nMaxMessage,
                                         CComData& out, qsizetype& nUsed)
{
    // Walk the prefixes first, so a message arriving in many pieces costs nothing per piece
    // until it is whole; only then are its strings built, once.
    CComData msg;
    CFieldReader measure(pData, nSize, nMaxMessage, true);
    if (const EResult r = ReadRecord(measure, msg); r != EResult::Message)
        return r;
    CFieldReader reader(pData, nSize, nMaxMessage, false);
    const EResult r = ReadRecord(reader, msg);
    if (r == EResult::Message) {
        out = std::move(msg);
        nUsed = reader.Position();
    }
    return r;
}

void CComDecoder::Feed(const char* pData, qsizetype nSize)
{
    if (nSize <= 0)
        return;
    Compact();
    m_buf.append(pData, nSize);
}

CComDecoder::EResult CComDecoder::Next(CComData& out)
{
    if (IsBufferEmpty())
        return EResult::NeedMore;
    qsizetype nUsed = 0;
    const EResult r = Decode(m_buf.constData() + m_nOffset, Buffered(), m_nMaxMessage, out, nUsed);
    if (r == EResult::Message) {
        m_nOffset += nUsed;
        ++m_nMessages;
        if (IsBufferEmpty())
            Clear();
    }
    return r;
}

void CComDecoder::Clear()
{
    // An idle connection keeps no large buffer.
    if (m_buf.capacity() > 8192)
        m_buf = QByteArray();
    else
        m_buf.resize(0);
    m_nOffset = 0;
}

void CComDecoder::Compact()
{
    if (m_nOffset == 0)
        return;
    m_buf.remove(0, m_nOffset);
    m_nOffset = 0;
}
