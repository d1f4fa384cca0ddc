// The program's version text, fixed at build time. Keep it equal to the
// project version in the top-level CMakeLists.txt.
#pragma once

namespace support {

inline constexpr char kProgramVersion[] = "0.1.0";

}  // namespace support
