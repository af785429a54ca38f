// The program's version: the version resource takes it from here, and
// scripts/package.sh names the release after it. res/zarvik.manifest repeats
// it in the program's identity (scripts/release-test.sh checks they agree).
#pragma once

#define ZARVIK_VERSION_MAJOR 1
#define ZARVIK_VERSION_MINOR 0
#define ZARVIK_VERSION_PATCH 0
#define ZARVIK_VERSION_TEXT "1.0.0"
