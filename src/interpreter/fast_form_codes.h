// The codes the speed-up pass writes in place of the editor's, shared by the pass, the
// fast forms' handler and the hot loop (the database and XY-array forms' codes are in
// interpreter/fast_data_forms.h).
#pragma once

#include <cstdint>

constexpr int32_t kSkipRun = 103000;              // a run of empty commands
constexpr int32_t kFastConditionFirst = 111000;   // + the comparison: one comparison
constexpr int32_t kFastConditionLast = 111006;
constexpr int32_t kFastLoopBreak = 171000;
constexpr int32_t kFastLoopContinue = 176000;
constexpr int32_t kFastLoopSkip = 179000;         // a counted loop of count 0
constexpr int32_t kFastVariableFirst = 210000;    // + the arithmetic form (variable_math.h)
constexpr int32_t kFastVariableLast = 210043;
constexpr int32_t kFastElse = 420000;
constexpr int32_t kFastEndlessLoopEnd = 498000;
constexpr int32_t kFastCountedLoopEnd = 498001;
