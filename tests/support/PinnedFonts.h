// A test program whose listings hold text positions taken down once draws
// in the project's own fonts (tests/fonts.conf: the font folders that
// scripts/setup installs, and no others), so that the positions do not move
// with the fonts a machine has. Included by such a program's test source:
// fontconfig is pointed at the file before the application starts.
#pragma once

#include <cstdlib>

namespace {
[[maybe_unused]] const bool FontsPinned = (::setenv("FONTCONFIG_FILE", OZ_SOURCE_DIR "/tests/fonts.conf", 1), true);
}
