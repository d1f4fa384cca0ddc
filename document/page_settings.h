// The page settings every drawing carries: paper, orientation, paper name.
//
// Stored record (little-endian): int32 version (0), int32 paperId,
// int32 orientation, paperName as a text record. A negative version marks a
// record without fields; reading it leaves the settings as they were.
#pragma once

#include <QString>

#include <cstdint>

#include "platform/binary_file.h"

struct KvPrintDevMode {
    // Windows paper number (9 = A4); -1 when no paper is chosen.
    std::int32_t paperId = 9;
    // 0 portrait, 1 landscape.
    std::int32_t orientation = 1;
    QString paperName = QStringLiteral("A4");

    void Set(int paperId, int orientation, const QString& paperName);
    void Assign(const KvPrintDevMode& other);

    bool operator==(const KvPrintDevMode&) const = default;
};

inline constexpr std::int32_t kPrintDevModeVersion = 0;

void SavePrintDevMode(const KvPrintDevMode& mode, platform::BinaryWriter& out);
// Throws platform::ReadError on a damaged record; then `mode` is unchanged.
void LoadPrintDevMode(KvPrintDevMode& mode, platform::BinaryReader& in);
