#pragma once

#include "service/CComData.h"

#include <QByteArray>

// Incremental decoder of the byte stream of one connection. Feed it what arrives, in any
// pieces; Next hands back whole records in arrival order. It never touches a socket, allocates
// only for bytes that have arrived, and refuses a message whose size would pass the cap or
// that nests the wide-string marker.
class CComDecoder
{
public:
    enum class EResult
    {
        Message,
        NeedMore,
        Violation
    };
    static constexpr qsizetype kDefaultMaxMessage = 1024 * 1024;

    explicit CComDecoder(qsizetype nMaxMessage = kDefaultMaxMessage) : m_nMaxMessage(nMaxMessage) {}

    void Feed(const char* pData, qsizetype nSize);
    void Feed(const QByteArray& data) { Feed(data.constData(), data.size()); }
    // Decodes the next whole message into `out` (left untouched unless the result is Message).
    EResult Next(CComData& out);

    // True when no unread byte is buffered.
    bool IsBufferEmpty() const { return m_nOffset == m_buf.size(); }
    qsizetype Buffered() const { return m_buf.size() - m_nOffset; }
    // Whole messages decoded so far.
    quint64 MessageCount() const { return m_nMessages; }
    void Clear();

    // Decodes one message from the front of [pData, pData + nSize). On Message, `nUsed` is its
    // size. Usable on its own, without buffering.
    static EResult Decode(const char* pData, qsizetype nSize, qsizetype nMaxMessage, CComData& out,
                          qsizetype& nUsed);

private:
    void Compact();

    QByteArray m_buf;
    qsizetype m_nOffset = 0;
    qsizetype m_nMaxMessage;
    quint64 m_nMessages = 0;
};
