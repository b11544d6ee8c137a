#include "cam/word_format.h"

namespace mt {

std::string format_coordinate(double, int32_t, bool, char) { return {}; }

std::string format_rate(double, int32_t, double, double, char) { return {}; }

std::string format_integer(double) { return {}; }

}  // namespace mt
