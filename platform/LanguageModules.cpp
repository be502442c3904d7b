#include "platform/LanguageModules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace LanguageModules {

QString FrenchModulePath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("VelintoFr.rcc"));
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
    return CResourceModule::Load(FrenchModulePath(), QStringLiteral(":/module/fr"));
}

} // namespace LanguageModules
