#pragma once

#include "store/records/local_draft.h"

namespace fenro::draftRecordCodec {

// The JSON object kept in drafts.recipients_json: every field of a draft that
// has no column of its own.
QString encodeExtras(const LocalDraft& draft);

// Fills the fields kept in the JSON object; missing or invalid values read
// back as their defaults. Raises std::runtime_error when `json` is not a
// JSON object.
void decodeExtras(const QString& json, LocalDraft& draft);

}  // namespace fenro::draftRecordCodec
