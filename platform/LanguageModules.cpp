#include "platform/LanguageModules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace LanguageModules {

QString FrenchModulePath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("VelintoFr.rcc"));
}

bool IsFrenchAvailable()
{
    const QFileInfo info(FrenchModulePath());
    return info.isFile() && info.isReadable();
}

std::unique_ptr<CResourceModule> LoadFrench()
{
    return CResourceModule::Load(FrenchModulePath(), QStringLiteral(":/module/fr"));
}

} // namespace LanguageModules
