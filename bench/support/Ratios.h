#pragma once
// Benchmarks report ratios against a floor measured in the same run, because
// absolute times drift from run to run on shared machines.
//
// A bench file states its ratios next to its benchmarks:
//   PIXORIA_RATIO(BM_DecodeCbbBank, BM_Memcpy16K, 10.0);
// and links bench_main, which runs the benchmarks, then prints each ratio with
// its limit (0 for "report only") and fails when a limit is exceeded.

namespace bench {

int RegisterRatio(const char* measured, const char* floor, double limit);

}  // namespace bench

#define PIXORIA_RATIO_CAT2(a, b) a##b
#define PIXORIA_RATIO_CAT(a, b) PIXORIA_RATIO_CAT2(a, b)
#define PIXORIA_RATIO(measured, floor, limit)                                             \
    [[maybe_unused]] static const int PIXORIA_RATIO_CAT(pixoriaRatio, __LINE__) = \
        ::bench::RegisterRatio(measured, floor, limit)
