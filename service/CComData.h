#pragma once

#include <QByteArray>
#include <QtGlobal>

// Message kinds.
enum EComType : qint32
{
    COM_SIGNIN = 1,
    COM_SIGNOUT = 2,
    COM_CHAT = 3,
    COM_CLOSED = 4,
    COM_USER = 5,
    COM_USERLEFT = 6,
    COM_PRIVATE = 7,
};

// The chat message record: seven fields, in wire order. Texts are Windows-1252 bytes.
class CComData
{
public:
    QByteArray m_strName;
    qint32 m_nIcon = 0;
    QByteArray m_strText;
    qint32 m_nType = 0;
    QByteArray m_strAddress;
    qint32 m_nPort = 0;
    qint32 m_nSocket = 0;

    CComData() = default;
    // A message the server composes: trailing fields empty, 0 and 0.
    CComData(qint32 nType, QByteArray strName, qint32 nIcon, QByteArray strText)
        : m_strName(std::move(strName)), m_nIcon(nIcon), m_strText(std::move(strText)),
          m_nType(nType)
    {
    }

    // Appends the record's wire bytes to `out`.
    void Serialize(QByteArray& out) const;
    QByteArray Encode() const;
    // Number of bytes Serialize appends.
    qsizetype EncodedSize() const;

    bool operator==(const CComData&) const = default;

    static void AppendInt(QByteArray& out, qint32 n);
    // Length prefix (1, 3 or 7 bytes) then the bytes.
    static void AppendString(QByteArray& out, const QByteArray& str);
    static qsizetype StringSize(qsizetype n);
};
