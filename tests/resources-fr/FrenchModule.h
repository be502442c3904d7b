#pragma once

class CResourceModule;

// The built French module (VelintoFr.rcc), loaded once for the whole run; null when it could
// not be loaded.
const CResourceModule* FrenchModule();
void LoadFrenchModule();
void ReleaseFrenchModule();
