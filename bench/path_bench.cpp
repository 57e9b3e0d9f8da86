// Cost of the path queries a walking figure makes every frame, of the snapping query a drag makes,
// and of building a level's path.
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/path/bezier_path.h"

namespace {

// A winding road of about `anchors` * 4 metres.
std::vector<glm::vec3> WindingAnchors(int anchors) {
    std::vector<glm::vec3> points;
    for (int i = 0; i < anchors; ++i)
        points.emplace_back(3.0f * std::sin(0.7f * static_cast<float>(i)), 0.0f, 4.0f * static_cast<float>(i));
    return points;
}

// The offset and the turn of 0.3 radians about the y axis give the path a placement other than the
// identity, while the scale stays 1.
tt::BezierPath PlacedPath(int anchors) {
    tt::BezierPath path(WindingAnchors(anchors), false);
    path.SetTransform(glm::vec3(1, 0, -8), glm::angleAxis(0.3f, glm::vec3(0, 1, 0)), glm::vec3(1));
    return path;
}

void BM_PathPointAtDistance(benchmark::State& state) {
    const tt::BezierPath path = PlacedPath(static_cast<int>(state.range(0)));
    // The step scales with the road: 64 anchors span 252 m in z against 28 m for 8, so a sweep
    // takes about 978 queries either way.
    const float step = path.Length() / 977.0f;
    float d = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(path.GetPointAtDistance(d, tt::EndOfPathInstruction::Stop));
        // The wrap comes only after d has passed the length, so a sweep can ask for one point just
        // beyond the end; Stop covers that query.
        d = d > path.Length() ? 0.0f : d + step;
    }
}
BENCHMARK(BM_PathPointAtDistance)->Arg(8)->Arg(64);

void BM_PathFigurePlacement(benchmark::State& state) {
    const tt::BezierPath path = PlacedPath(static_cast<int>(state.range(0)));
    // Computed once outside the loop, so only the multiplication by it is timed.
    const glm::quat turn = tt::FigureTurnOnPath(true);
    const float step = path.Length() / 977.0f;
    float d = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(path.GetPointAtDistance(d, tt::EndOfPathInstruction::Stop));
        benchmark::DoNotOptimize(path.GetRotationAtDistance(d, tt::EndOfPathInstruction::Stop) * turn);
        d = d > path.Length() ? 0.0f : d + step;
    }
}
BENCHMARK(BM_PathFigurePlacement)->Arg(8)->Arg(64);

void BM_PathClosestDistance(benchmark::State& state) {
    const tt::BezierPath path = PlacedPath(static_cast<int>(state.range(0)));
    glm::vec3 query(2.0f, 0.0f, 3.0f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(path.GetClosestDistanceAlongPath(query));
        // Moves the query 1 cm per iteration, so after 100 iterations z has gone from 3 to about
        // 4.
        query.z += 0.01f;
    }
}
BENCHMARK(BM_PathClosestDistance)->Arg(8)->Arg(64);

void BM_PathBuild(benchmark::State& state) {
    const std::vector<glm::vec3> anchors = WindingAnchors(static_cast<int>(state.range(0)));
    // The anchors are ready beforehand; each iteration times construction, the length read and
    // destruction, without SetTransform.
    for (auto _ : state) {
        tt::BezierPath path(anchors, false);
        benchmark::DoNotOptimize(path.Length());
    }
}
BENCHMARK(BM_PathBuild)->Arg(8)->Arg(64);

}  // namespace
