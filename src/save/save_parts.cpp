/*
 * Holds one registered SaveStateParts value: SetSaveStateParts assigns it, and
 * CurrentSaveStateParts returns a reference to it.
 */
#include "save/save_parts.h"

namespace {
// Holds its default-constructed value until SetSaveStateParts first runs.
SaveStateParts registeredParts;
}

void SetSaveStateParts(const SaveStateParts& parts) { registeredParts = parts; }
// The reference stays valid and shows any later SetSaveStateParts assignment.
const SaveStateParts& CurrentSaveStateParts() { return registeredParts; }
