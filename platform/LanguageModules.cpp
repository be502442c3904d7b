#include "platform/LanguageModules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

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

bool IsFrenchAvailable()
{
    // A resource file starts with its signature. Only the signature is probed: Qt keeps the
    // mapping of every file it fails to register, and this probe runs on each state refresh.
    QFile file(FrenchModulePath());
    return file.open(QIODevice::ReadOnly) && file.read(4) == "qres";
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
