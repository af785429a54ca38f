// The program's version, in one place: the version resource and the
// manifest's identity use the numbers, scripts/package.sh the text.
#pragma once

#define ZARVIK_VERSION_MAJOR 1
#define ZARVIK_VERSION_MINOR 0
#define ZARVIK_VERSION_PATCH 0
#define ZARVIK_VERSION_TEXT "1.0.0"
