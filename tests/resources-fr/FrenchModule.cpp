/*
 * Loads the French module in a global test environment's SetUp and frees it in TearDown.
 * FrenchModule() lends out the raw pointer, which is null before SetUp, after TearDown or when
 * loading failed, so callers check it first.
 */
#include "FrenchModule.h"

#include "platform/CResourceModule.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>

namespace {

std::unique_ptr<CResourceModule> g_pFrench;

class CFrenchModuleEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        g_pFrench = CResourceModule::Load(QStringLiteral(VELINTO_FRENCH_MODULE_FILE),
                                          QStringLiteral(":/module/fr"));
    }
    void TearDown() override { g_pFrench.reset(); }
};

// GoogleTest owns the environment; it runs inside RUN_ALL_TESTS, with the application there.
::testing::Environment* const g_pEnvironment =
    ::testing::AddGlobalTestEnvironment(new CFrenchModuleEnvironment);

} // namespace

const CResourceModule* FrenchModule()
{
    return g_pFrench.get();
}
