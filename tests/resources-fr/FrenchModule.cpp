#include "FrenchModule.h"

#include "platform/CResourceModule.h"

#include <QString>

#include <memory>

namespace {

std::unique_ptr<CResourceModule> g_pFrench;

} // namespace

const CResourceModule* FrenchModule()
{
    return g_pFrench.get();
}

void LoadFrenchModule()
{
    g_pFrench = CResourceModule::Load(QStringLiteral(VELINTO_FRENCH_MODULE_FILE),
                                      QStringLiteral(":/module/fr"));
}

void ReleaseFrenchModule()
{
    g_pFrench.reset();
}
