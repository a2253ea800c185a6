// A benchmark's figure beside the bound it has to stay below, for the
// benchmark's label, so that one run shows whether each goal holds:
// "frame 2.41 ms, goal below 3 ms: met".
#pragma once

#include <cstdio>
#include <string>

namespace korvel::bench {

inline std::string belowGoal(const char* figure, double value, double goal, const char* unit) {
    char text[160];
    std::snprintf(text, sizeof text, "%s %.4g %s, goal below %.4g %s: %s", figure, value, unit, goal, unit,
                  value < goal ? "met" : "not met");
    return text;
}

}  // namespace korvel::bench
