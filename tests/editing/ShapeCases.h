#pragma once
// Worked cases of the line, box and ellipse geometry, shared by the tests of
// the shape routines and the tests that draw the shapes on the main window.

#include <set>
#include <utility>
#include <vector>

namespace shape_cases {

using Point = std::pair<int, int>;

// The pixels of a line from (x0, y0) to (x1, y1) in the order they are plotted.
struct LineCase {
    int x0, y0, x1, y1;
    std::vector<Point> pixels;
};

inline const std::vector<LineCase>& Lines()
{
    static const std::vector<LineCase> cases = {
        {0, 0, 2, 1, {{0, 0}, {1, 1}, {2, 1}}},
        {2, 1, 0, 0, {{2, 1}, {1, 0}, {0, 0}}},
        {0, 0, 1, 2, {{0, 0}, {1, 1}, {1, 2}}},
        {1, 2, 0, 0, {{1, 2}, {0, 1}, {0, 0}}},
        {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {3, 3, 0, 0, {{3, 3}, {2, 2}, {1, 1}, {0, 0}}},
        {5, 7, 5, 7, {{5, 7}}},
        {-2, 4, 1, 4, {{-2, 4}, {-1, 4}, {0, 4}, {1, 4}}},
        {9, 0, 9, -3, {{9, 0}, {9, -1}, {9, -2}, {9, -3}}},
    };
    return cases;
}

// The inclusive span of a box side from the anchor to the pointer: the
// pointer's own column or row is left out only right of or below the anchor.
struct SpanCase {
    int anchor, pointer;
    int first, last;
};

inline const std::vector<SpanCase>& BoxSpans()
{
    static const std::vector<SpanCase> cases = {
        {5, 8, 5, 7}, {5, 2, 2, 5}, {5, 5, 5, 5}, {5, 6, 5, 5}, {5, 4, 4, 5}, {0, -3, -3, 0},
    };
    return cases;
}

// The pixels of an ellipse with half axes a and b as offsets from its
// centre, and how many plots draw them (some pixels more than once).
struct EllipseCase {
    int a, b;
    std::set<Point> offsets;
    int plots;
};

inline const std::vector<EllipseCase>& Ellipses()
{
    static const std::vector<EllipseCase> cases = {
        {1, 1, {{1, 0}, {-1, 0}, {0, 1}, {0, -1}}, 16},
        {3, 3, {{3, 0}, {-3, 0}, {3, 1}, {-3, 1}, {3, -1}, {-3, -1}, {2, 2}, {-2, 2}, {2, -2}, {-2, -2},
                {0, 3}, {0, -3}, {1, 3}, {-1, 3}, {1, -3}, {-1, -3}}, 32},
        {4, 2, {{4, 0}, {-4, 0}, {3, 1}, {-3, 1}, {3, -1}, {-3, -1}, {2, 2}, {-2, 2}, {2, -2}, {-2, -2},
                {1, 2}, {-1, 2}, {1, -2}, {-1, -2}, {0, 2}, {0, -2}}, 32},
        {0, 5, {}, 0},
        {5, 0, {}, 0},
    };
    return cases;
}

}  // namespace shape_cases
