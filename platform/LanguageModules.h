#pragma once

#include "platform/CResourceModule.h"

#include <QString>

#include <memory>

// Where the French resource module lives (VelintoFr.rcc next to the program) and how it is
// loaded.
namespace LanguageModules {

QString FrenchModulePath();
// True when the French module can be loaded now.
bool IsFrenchAvailable();
// The French module, registered; null when it is missing, unreadable, damaged, or lacks any
// resource that the program's own module has.
std::unique_ptr<CResourceModule> LoadFrench();

} // namespace LanguageModules
