#pragma once

// Widget tests run on Qt's offscreen platform unless the environment names one; test
// discovery at build time runs the program without the test environment.
void UseOffscreenUnlessSet();
