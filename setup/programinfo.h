#pragma once
// What both programs say about themselves: their version is the build's
// (BREVATEL_VERSION), their licence this one.

inline constexpr char kProgramLicence[] = "GNU General Public License, Version 3 oder später";
