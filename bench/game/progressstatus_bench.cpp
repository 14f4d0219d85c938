// The saved game with 1,000 bullet records: writing and reading "progressstatus.json" (our goal: under 50 ms each).

#include "game/book.h"
#include "game/progressstatus.h"

#include "db/jsonreaders.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace
{

// Builds a saved game of fixed, repeatable content and times its way to a JSON file and back.
// Saving rewrites one file in each iteration; loading writes the file once beforehand and then
// reads it into a new status each time. Both remove the file at the end.
game::ProgressStatus withBullets(int count)
{
    game::ProgressStatus status;
    status.m_valid = true;
    status.m_score = 123456;
    status.m_active_artifacts = {1, 2, 3};
    status.m_artifact_states.resize(3);
    for (int i = 0; i < count; ++i) {
        game::BulletState bullet;
        bullet.constant_part = lyr::Point2D(i * 0.5, -i * 0.25);
        bullet.amplitude = lyr::Point2D(12.5, 3.75);
        bullet.period_part = lyr::Point2D(0.01, 0.02);
        bullet.initial_phase_part = lyr::Point2D(1.5, -1.5);
        bullet.initial_time = 1000.0 + i;
        // The remainders keep positions in a bounded range: bullet 999 gets x = 400 + 99 = 499, y
        // = 300 - 199 = 101 and type 5.
        bullet.position = lyr::Point2D(400.0 + i % 300, 300.0 - i % 200);
        bullet.type = i % 7;
        bullet.state = picojson::parse_string(R"({"phase": 0.25, "turns": [1, 2, 3]})");
        bullet.angle = i * 0.001;
        status.m_bullets.push_back(bullet);
    }
    for (int i = 0; i < 40; ++i) {
        status.m_cards.insert("card" + std::to_string(i), {i * 10.0, static_cast<uint32_t>(i % 3)});
    }
    return status;
}

std::string benchFile()
{
    // The process id in the name keeps two runs at the same time from sharing a file.
    return (std::filesystem::temp_directory_path() / ("zelt_progress_bench_" + std::to_string(::getpid()) + ".json"))
        .string();
}

void saveWith1000Bullets(benchmark::State& state)
{
    const game::ProgressStatus status = withBullets(1000);
    const std::string file = benchFile();
    for (auto _ : state) {
        if (!status.save(file)) {
            state.SkipWithError("cannot write");
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
    std::filesystem::remove(file);
}
BENCHMARK(saveWith1000Bullets)->Unit(benchmark::kMillisecond);

void loadWith1000Bullets(benchmark::State& state)
{
    const std::string file = benchFile();
    withBullets(1000).save(file);
    game::Book book;
    // Loading takes a book, so a minimal one with a single entry and two levels is prepared
    // outside the timing.
    book.load(picojson::parse_string(
        R"([{"name": [], "sprite": "", "levels": ["a", "b"], "act_theme": "", "script_hint": ""}])"));
    for (auto _ : state) {
        game::ProgressStatus status;
        // The bullet count is checked too, so a load that drops records is not timed as a success.
        if (!status.load(file, book) || status.m_bullets.size() != 1000) {
            state.SkipWithError("cannot read");
            break;
        }
        benchmark::DoNotOptimize(status);
    }
    std::filesystem::remove(file);
}
BENCHMARK(loadWith1000Bullets)->Unit(benchmark::kMillisecond);

} // namespace
