/*
 * Encodes a message record by appending little-endian integers and length-prefixed strings to a
 * buffer. StringSize has to mirror the prefix choice in AppendString, since Encode reserves
 * EncodedSize bytes before Serialize fills them.
 */
#include "service/CComData.h"

void CComData::AppendInt(QByteArray& out, qint32 n)
{
    // Shifting the unsigned form keeps the bit pattern of negatives: -2 leaves as FE FF FF FF.
    const auto u = static_cast<quint32>(n);
    const char bytes[4] = {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF),
                           char((u >> 24) & 0xFF)};
    out.append(bytes, 4);
}

qsizetype CComData::StringSize(qsizetype n)
{
    return n + (n < 0xFF ? 1 : n < 0xFFFE ? 3 : 7);
}

void CComData::AppendString(QByteArray& out, const QByteArray& str)
{
    const auto n = static_cast<quint32>(str.size());
    if (n < 0xFF) {
        out.append(char(n));
    } else if (n < 0xFFFE) {
        // The 16-bit form ends at 0xFFFD because the decoder takes 0xFFFE and 0xFFFF for markers;
        // 300 bytes get the prefix FF 2C 01.
        const char bytes[3] = {char(0xFF), char(n & 0xFF), char(n >> 8)};
        out.append(bytes, 3);
    } else {
        const char bytes[3] = {char(0xFF), char(0xFF), char(0xFF)};
        out.append(bytes, 3);
        AppendInt(out, static_cast<qint32>(n));
    }
    out.append(str);
}

qsizetype CComData::EncodedSize() const
{
    return StringSize(m_strName.size()) + StringSize(m_strText.size()) +
           StringSize(m_strAddress.size()) + 4 * 4;
}

void CComData::Serialize(QByteArray& out) const
{
    AppendString(out, m_strName);
    AppendInt(out, m_nIcon);
    AppendString(out, m_strText);
    AppendInt(out, m_nType);
    AppendString(out, m_strAddress);
    AppendInt(out, m_nPort);
    AppendInt(out, m_nSocket);
}

QByteArray CComData::Encode() const
{
    QByteArray out;
    out.reserve(EncodedSize());
    Serialize(out);
    return out;
}
