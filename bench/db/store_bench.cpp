// Loading, snapshotting and saving a synthetic level of 2,000 scene nodes in 20 scenes, each step
// timed on its own.

#include "db/dbdatabase.h"
#include "db/dbobjectfactory.h"
#include "tests/db/storetestclasses.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{

constexpr int kScenes = 20;
constexpr int kNodes = 2000;

const lyr::String& levelText()
{
    // Built on the first call and reused, so every benchmark works on the same text. BM_LoadLevel
    // and BM_ParseLevelBare fetch it before their loops to keep the building out of the timing.
    static const lyr::String text = [] {
        std::string out = R"({"properties": {"gravity": {"type": "double", "value": 9.8}}, "tables": {"scenes": [)";
        for (int i = 0; i < kScenes; ++i) {
            out += (i ? "," : "");
            out += R"({"type": "lyr::Scene", "majorid": 0, "minorid": )" + std::to_string(i + 1) +
                   R"(, "name": "scene)" + std::to_string(i) + R"(", "active": true, "layer": )" +
                   std::to_string(kScenes - i) + "}";
        }
        out += R"(], "scenenodes": [)";
        for (int i = 0; i < kNodes; ++i) {
            out += (i ? "," : "");
            // The scene number is the minor id of a scene written above: node 25 goes to scene 6
            // with layer 4. Each scene gets 100 nodes.
            out += R"({"type": "lyr::SceneNode", "majorid": 0, "minorid": 0, "name": "node)" + std::to_string(i) +
                   R"(", "active": true, "scene": )" + std::to_string(i % kScenes + 1) + R"(, "layer": )" +
                   std::to_string(i % 7) + "}";
        }
        out += "]}}";
        return lyr::String(out);
    }();
    return text;
}

std::unique_ptr<lyr::db::Database, void (*)(lyr::db::Database*)> makeDatabase()
{
    lyr::db::Database* db = new lyr::db::Database();
    db->addRef();
    // The level text names its objects by these type strings, so both must be registered before
    // anything is loaded.
    db->factory()->add("lyr::Scene", storetest::TestScene::basicSchema(), false,
                       new lyr::db::ObjectFactory::Delegate<storetest::TestScene>());
    db->factory()->add("lyr::SceneNode", storetest::TestNode::basicSchema(), false,
                       new lyr::db::ObjectFactory::Delegate<storetest::TestNode>());
    // The database is reference counted, so the deleter gives back the reference taken above
    // instead of deleting the object.
    return {db, [](lyr::db::Database* d) { d->delRef(); }};
}

void BM_LoadLevel(benchmark::State& state)
{
    const lyr::String& text = levelText();
    for (auto _ : state) {
        state.PauseTiming();
        auto db = makeDatabase();
        state.ResumeTiming();
        // load() ends with a snapshot; loadPropertiesAndTables is the load alone.
        std::string error;
        picojson::value root = picojson::parse_string(text, &error);
        bool ok = db->loadPropertiesAndTables(root.get("properties").get<picojson::object>(),
                                              root.get("tables").get<picojson::object>());
        benchmark::DoNotOptimize(ok);
        // Tearing down the database is left out of the time. root is destroyed at the end of the
        // loop body with the clock running, as it is in BM_ParseLevelBare, so the two stay
        // comparable.
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadLevel)->Unit(benchmark::kMillisecond);

// The yardstick for BM_LoadLevel: the same text parsed by picojson alone.
void BM_ParseLevelBare(benchmark::State& state)
{
    const lyr::String& text = levelText();
    for (auto _ : state) {
        std::string error;
        picojson::value root;
        picojson::parse(root, text.cbegin(), text.cend(), &error);
        benchmark::DoNotOptimize(root);
    }
}
BENCHMARK(BM_ParseLevelBare)->Unit(benchmark::kMillisecond);

void BM_SnapshotLevel(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // A new database for each iteration, so that snapshots do not pile up and each timed one
        // is taken from the same state: just loaded, with the snapshot that load() itself took.
        auto db = makeDatabase();
        db->load(levelText());
        state.ResumeTiming();
        db->saveSnapshot();
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SnapshotLevel)->Unit(benchmark::kMillisecond);

void BM_RestoreLevel(benchmark::State& state)
{
    auto db = makeDatabase();
    db->load(levelText());
    for (auto _ : state) {
        // No snapshot is saved here, so index 0 is the one that load() left behind. The same one
        // is restored in each iteration.
        benchmark::DoNotOptimize(db->restoreSnapshot(0));
    }
}
BENCHMARK(BM_RestoreLevel)->Unit(benchmark::kMillisecond);

void BM_SaveLevel(benchmark::State& state)
{
    auto db = makeDatabase();
    db->load(levelText());
    for (auto _ : state) {
        lyr::String text = db->save();
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_SaveLevel)->Unit(benchmark::kMillisecond);

} // namespace
