#pragma once

#include "store/records/sync_result.h"

#include <QString>

#include <optional>

namespace fenro {

// The progress line while older mail downloads: "Downloading older mail:
// 2,300 of 48,000"; empty once it is complete.
QString olderMailText(const std::optional<SyncProgress>& progress);

}  // namespace fenro
