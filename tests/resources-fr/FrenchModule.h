#pragma once

class CResourceModule;

// The built French module (VelintoFr.rcc), loaded once for the whole run (a test environment,
// before the first test) and released after the last; null when it could not be loaded.
const CResourceModule* FrenchModule();
