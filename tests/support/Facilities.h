#pragma once
// Checks that need a tool or a facility of the system (poppler, a read
// counter in /proc): where it is missing they are skipped with the reason,
// but under CI=true, where everything is installed, a missing piece fails.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

inline bool RunningInCi()
{
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

// Reports that `what` is missing: a failure of the running test under
// CI=true, else a line on the output.
inline void ReportMissingFacility(const std::string& what)
{
    if (RunningInCi()) {
        ADD_FAILURE() << what << " (under CI=true every tool and facility must be there)";
    } else {
        std::printf("Skipped: %s\n", what.c_str());
    }
}

// Ends the test when `available` is false: skipped with the reason, or
// failed under CI=true.
#define PIXORIA_REQUIRE_FACILITY(available, reason)             \
    do {                                                        \
        if (!(available)) {                                     \
            if (RunningInCi())                                  \
                FAIL() << reason << " (under CI=true every tool and facility must be there)"; \
            GTEST_SKIP() << reason;                             \
        }                                                       \
    } while (false)
