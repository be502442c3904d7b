/*
 * Maps typed setting keys onto an INI-backed QSettings object. The Get and Write calls that take a
 * key struct convert its names to QString; the integer and binary ones then go through the Profile
 * methods, which also serve names built at run time. Integers are range-checked on reading, so a
 * hand-edited file cannot yield a number outside 32 bits.
 */
#include "platform/CSettingsStore.h"

#include <QRegularExpression>

#include <limits>

namespace {

// The part before the slash becomes the INI section: "Settings" and "PortNumber" give PortNumber
// under [Settings].
QString Key(const QString& strSection, const QString& strName)
{
    return strSection + u'/' + strName;
}

} // namespace

CSettingsStore::CSettingsStore()
    : m_pSettings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                              QString::fromLatin1(kCompany),
                                              QString::fromLatin1(kApplication)))
{
}

CSettingsStore::CSettingsStore(const QString& strFile)
    : m_pSettings(std::make_unique<QSettings>(strFile, QSettings::IniFormat))
{
}

int CSettingsStore::GetInt(const SSettingInt& key) const
{
    return GetProfileInt(QString::fromLatin1(key.m_pszSection), QString::fromLatin1(key.m_pszName),
                         key.m_nDefault);
}

void CSettingsStore::WriteInt(const SSettingInt& key, int nValue)
{
    WriteProfileInt(QString::fromLatin1(key.m_pszSection), QString::fromLatin1(key.m_pszName),
                    nValue);
}

QStringList CSettingsStore::GetList(const SSettingList& key) const
{
    // QSettings splits an INI value at its commas already; blanks separate items as well.
    const QStringList parts =
        m_pSettings
            ->value(Key(QString::fromLatin1(key.m_pszSection), QString::fromLatin1(key.m_pszName)))
            .toStringList();
    QStringList items;
    for (const QString& strPart : parts)
        items << strPart.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
    return items;
}

void CSettingsStore::WriteList(const SSettingList& key, const QStringList& lstItems)
{
    // Stored as one string, which QSettings quotes because of its commas; it reads back as a
    // single part that GetList splits again.
    m_pSettings->setValue(
        Key(QString::fromLatin1(key.m_pszSection), QString::fromLatin1(key.m_pszName)),
        lstItems.join(QStringLiteral(", ")));
}

QByteArray CSettingsStore::GetBinary(const SSettingBinary& key) const
{
    return GetProfileBinary(QString::fromLatin1(key.m_pszSection),
                            QString::fromLatin1(key.m_pszName));
}

void CSettingsStore::WriteBinary(const SSettingBinary& key, const QByteArray& data)
{
    WriteProfileBinary(QString::fromLatin1(key.m_pszSection), QString::fromLatin1(key.m_pszName),
                       data);
}

int CSettingsStore::GetProfileInt(const QString& strSection, const QString& strName,
                                  int nDefault) const
{
    const QVariant value = m_pSettings->value(Key(strSection, strName));
    // An absent value takes the default here, before an empty text could reach the number parser.
    if (!value.isValid())
        return nDefault;
    bool ok = false;
    // Decimal only: a leading zero is not an octal prefix ("01500" is 1500).
    const qlonglong n = value.toString().trimmed().toLongLong(&ok, 10);
    // A DWORD holds 32 bits: values up to 0xFFFFFFFF read back as the signed 32-bit number.
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<quint32>::max())
        return nDefault;
    // Going through the unsigned type keeps the low 32 bits: 4294967295 becomes -1, and -5 stays
    // -5.
    return static_cast<qint32>(static_cast<quint32>(n));
}

void CSettingsStore::WriteProfileInt(const QString& strSection, const QString& strName, int nValue)
{
    m_pSettings->setValue(Key(strSection, strName), nValue);
}

QByteArray CSettingsStore::GetProfileBinary(const QString& strSection, const QString& strName) const
{
    // An absent value gives an empty array, so callers cannot tell it from stored empty data.
    return m_pSettings->value(Key(strSection, strName)).toByteArray();
}

void CSettingsStore::WriteProfileBinary(const QString& strSection, const QString& strName,
                                        const QByteArray& data)
{
    m_pSettings->setValue(Key(strSection, strName), data);
}

void CSettingsStore::Sync()
{
    // Writes pending changes to the file and also takes in changes that other processes made to
    // it.
    m_pSettings->sync();
}
