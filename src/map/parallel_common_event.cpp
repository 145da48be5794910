#include "map/parallel_common_event.h"

// Waits for the interpreter: until then no parallel common event runs.
void ParallelCommonEvent::UpdateCondition() {}
