#pragma once

class CResourceModule;

// The test resource module (guitest.rcc), loaded once for the whole run.
const CResourceModule& TestModule();

// Runs the single-instance child role when the arguments ask for it; returns -1 otherwise.
int RunInstanceChild(int argc, char** argv);
