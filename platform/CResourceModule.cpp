/*
 * Gives string lookups and raw file reads over a tree of Qt resources, and keeps a process-wide
 * pointer to the module in use. Load checks the file and registers its bytes before it constructs
 * the module, because the constructor reads strings.tsv through the registered tree. Strings are
 * parsed once into a Unicode map and a Windows-1252 map; other files are opened on request.
 * SetCurrent takes no ownership, so the caller keeps the module alive while it is current.
 */
#include "platform/CResourceModule.h"

#include "platform/CodePage.h"
#include "platform/ResourceFile.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QResource>

#include <atomic>

namespace {

// Written only while no other thread reads strings (the window hands the change to the service's
// thread between two turns); atomic so that each read sees one whole value.
std::atomic<const CResourceModule*> g_pCurrent = nullptr;
// Counts up after the pointer is stored, so a reader that sees the new number also gets the new
// module.
std::atomic<int> g_nGeneration = 0;

QString Unescape(QByteArrayView raw)
{
    const QString text = QString::fromUtf8(raw);
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\' || i + 1 == text.size()) {
            out.append(text[i]);
            continue;
        }
        // Steps past the escaped character, so two backslashes and an n give a backslash and the
        // letter n, not a line break. An unknown escape yields its second character.
        const QChar next = text[++i];
        if (next == u'n')
            out.append(u'\n');
        else if (next == u't')
            out.append(u'\t');
        else
            out.append(next);
    }
    return out;
}

const uchar* Bytes(const QByteArray& data)
{
    return reinterpret_cast<const uchar*>(data.constData());
}

} // namespace

CResourceModule::CResourceModule(QString strRoot, QByteArray fileData)
    : m_strRoot(std::move(strRoot)), m_fileData(std::move(fileData))
{
    m_mapStrings = ParseStringTable(Data(QStringLiteral("strings.tsv")));
    m_mapWire.reserve(m_mapStrings.size());
    for (auto it = m_mapStrings.cbegin(); it != m_mapStrings.cend(); ++it)
        m_mapWire.insert(it.key(), CodePage::FromUnicode(it.value()));
}

CResourceModule::~CResourceModule()
{
    // The pointer is cleared before the tree goes away, so Current falls back to the default.
    if (g_pCurrent == this)
        SetCurrent(nullptr);
    // Qt finds the registration by its address, and m_fileData still holds that buffer here.
    if (!m_fileData.isEmpty())
        QResource::unregisterResource(Bytes(m_fileData));
}

const CResourceModule& CResourceModule::Default()
{
    static const CResourceModule english(QStringLiteral(":/module/en"), QByteArray());
    return english;
}

std::unique_ptr<CResourceModule> CResourceModule::Load(const QString& strFile,
                                                       const QString& strRoot)
{
    std::optional<QByteArray> data = ResourceFile::ReadChecked(strFile);
    if (!data || !QResource::registerResource(Bytes(*data)))
        return nullptr;
    // The move hands over the same heap buffer, so the address Qt has registered stays valid.
    std::unique_ptr<CResourceModule> pModule(new CResourceModule(strRoot, std::move(*data)));
    if (pModule->IsEmpty())
        return nullptr;
    return pModule;
}

const CResourceModule& CResourceModule::Current()
{
    // One load serves both the test and the dereference.
    const CResourceModule* pCurrent = g_pCurrent;
    return pCurrent ? *pCurrent : Default();
}

void CResourceModule::SetCurrent(const CResourceModule* pModule)
{
    g_pCurrent = pModule;
    ++g_nGeneration;
}

int CResourceModule::Generation()
{
    return g_nGeneration;
}

QString CResourceModule::String(int nId) const
{
    return m_mapStrings.value(nId);
}

QByteArray CResourceModule::WireString(int nId) const
{
    return m_mapWire.value(nId);
}

QByteArray CResourceModule::Data(const QString& strRelativePath) const
{
    QFile file(m_strRoot + u'/' + strRelativePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList CResourceModule::MissingFrom(const CResourceModule& reference) const
{
    QStringList lstMissing;
    QDirIterator it(reference.m_strRoot, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // Strips the root and its slash: ":/module/en/menus/128.json" loses 12 characters and
        // becomes "menus/128.json".
        const QString strPath = it.next().mid(reference.m_strRoot.size() + 1);
        const QByteArray data = Data(strPath);
        const bool bJsonBroken =
            strPath.endsWith(u".json") && QJsonDocument::fromJson(data).isNull();
        if (data.isEmpty() || bJsonBroken)
            lstMissing << strPath;
    }
    // One absent id is enough to report the table; an id that is present with empty text counts as
    // present.
    for (auto itId = reference.m_mapStrings.cbegin(); itId != reference.m_mapStrings.cend();
         ++itId) {
        if (!m_mapStrings.contains(itId.key())) {
            lstMissing << QStringLiteral("strings.tsv");
            break;
        }
    }
    lstMissing.sort();
    lstMissing.removeDuplicates();
    return lstMissing;
}

// Splits at the first tab, so later tabs stay in the text. Lines without a numeric id before a tab
// are skipped, and the last of several equal ids wins.
QHash<int, QString> CResourceModule::ParseStringTable(const QByteArray& data)
{
    QHash<int, QString> map;
    for (QByteArray line : data.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype tab = line.indexOf('\t');
        if (tab <= 0)
            continue;
        bool ok = false;
        const int nId = line.first(tab).toInt(&ok);
        if (ok)
            map.insert(nId, Unescape(line.sliced(tab + 1)));
    }
    return map;
}
