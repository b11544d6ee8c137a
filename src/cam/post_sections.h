// Numbers of the post sections the G-code generation runs.
#pragma once

#include <cstdint>

namespace mt {

inline constexpr int32_t kProgramStartSection = 10;
inline constexpr int32_t kProgramStartSecondSection = 12;
inline constexpr int32_t kProgramEndSection = 15;
inline constexpr int32_t kProgramEndSecondSection = 17;
inline constexpr int32_t kRapidSection = 20;
// Read only for the rapid word and the tool-length word; never run.
inline constexpr int32_t kRapidSecondSection = 21;
inline constexpr int32_t kRetractSection = 25;
inline constexpr int32_t kFeedSection = 40;
inline constexpr int32_t kArcSection = 50;       // direction other than 0
inline constexpr int32_t kArcOtherSection = 60;  // direction 0
inline constexpr int32_t kToolChangeSection = 70;
inline constexpr int32_t kToolChangeEndSection = 80;
inline constexpr int32_t kCycleEndSection = 200;

}  // namespace mt
