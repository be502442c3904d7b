#include "platform/LanguageModules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <mutex>
#include <optional>

namespace LanguageModules {

QString FrenchModulePath()
{
    // Next to the program (the build folder), else where `cmake --install` puts it.
    const QDir dir(QCoreApplication::applicationDirPath());
    const QString strBeside = dir.filePath(QStringLiteral("VelintoFr.rcc"));
    const QString strShared = dir.filePath(QStringLiteral("../share/velinto-server/VelintoFr.rcc"));
    return QFile::exists(strBeside) || !QFile::exists(strShared) ? strBeside
                                                                 : QDir::cleanPath(strShared);
}

namespace {

// What identifies one version of the module file without opening it.
struct SFileStamp
{
    QString m_strPath;
    dev_t m_nDevice = 0;
    ino_t m_nInode = 0;
    off_t m_nSize = -1;
    timespec m_tModified{};
    timespec m_tChanged{};

    bool operator==(const SFileStamp& other) const
    {
        return m_strPath == other.m_strPath && m_nDevice == other.m_nDevice &&
               m_nInode == other.m_nInode && m_nSize == other.m_nSize &&
               m_tModified.tv_sec == other.m_tModified.tv_sec &&
               m_tModified.tv_nsec == other.m_tModified.tv_nsec &&
               m_tChanged.tv_sec == other.m_tChanged.tv_sec &&
               m_tChanged.tv_nsec == other.m_tChanged.tv_nsec;
    }
};

// A file changed within this many seconds may change again without its times moving (they
// advance in coarse steps), so its stamp is not trusted yet.
constexpr time_t kSettleSeconds = 2;

bool HasSignature(const QString& strPath)
{
    // A resource file starts with its signature. Only the signature is probed: Qt keeps the
    // mapping of every file it fails to register.
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) && file.read(4) == "qres";
}

} // namespace

bool IsFrenchAvailable()
{
    // This runs on each state refresh: the file is read again only when its stamp moved.
    static std::mutex mutex;
    static std::optional<SFileStamp> oLastStamp;
    static bool bLastResult = false;

    SFileStamp stamp;
    stamp.m_strPath = FrenchModulePath();
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(stamp.m_strPath).constData(), &info) != 0)
        return false;
    stamp.m_nDevice = info.st_dev;
    stamp.m_nInode = info.st_ino;
    stamp.m_nSize = info.st_size;
    stamp.m_tModified = info.st_mtim;
    stamp.m_tChanged = info.st_ctim;

    const std::lock_guard lock(mutex);
    if (oLastStamp && *oLastStamp == stamp)
        return bLastResult;
    const bool bResult = HasSignature(stamp.m_strPath);
    const time_t tNow = std::time(nullptr);
    if (tNow - std::max(info.st_mtim.tv_sec, info.st_ctim.tv_sec) > kSettleSeconds) {
        oLastStamp = stamp;
        bLastResult = bResult;
    } else {
        oLastStamp.reset();
    }
    return bResult;
}

std::unique_ptr<CResourceModule> LoadFrench()
{
    if (!IsFrenchAvailable())
        return nullptr;
    // The whole module is checked before anything switches to it: a window built from a
    // module that lacks its menus or toolbars has no way back to English.
    std::unique_ptr<CResourceModule> pFrench =
        CResourceModule::Load(FrenchModulePath(), QStringLiteral(":/module/fr"));
    if (!pFrench || !pFrench->MissingFrom(CResourceModule::Default()).isEmpty())
        return nullptr;
    return pFrench;
}

} // namespace LanguageModules
