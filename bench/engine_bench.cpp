// The engine's Open and Save in process, each beside its floor: pugixml loading the same file,
// and pugixml printing the tree of the same file to memory.

#include "BenchInputs.h"

#include "descriptor/DescriptorWriter.h"
#include "engine/DataFolder.h"
#include "engine/DocumentCommands.h"
#include "engine/SettingsStore.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <memory>
#include <string>

namespace {

// The program's state after start: the data folder read, the template loaded.
struct Engine {
    Engine() : data(DataFolder::besideExecutable()), settings(data.settingsFile())
    {
        DocumentCommands::fillAtStart(workspace, settings, data);
    }

    DataFolder data;
    SettingsStore settings;
    Workspace workspace;
};

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

void open(benchmark::State& state, const BenchInput& input)
{
    Engine engine;
    for (auto _ : state)
        DocumentCommands::openDescriptor(engine.workspace, engine.settings, engine.data, input.path);
    state.SetBytesProcessed(state.iterations() * QFileInfo(input.path).size());
}

// Open's floor: reading and parsing the same file, as pugixml does it.
void openFloor(benchmark::State& state, const BenchInput& input)
{
    const QByteArray path = QFile::encodeName(input.path);
    for (auto _ : state) {
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_file(path.constData()));
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(input.path).size());
}

// What Save does before the file is written: the writer, the text, the saved bytes. The elements
// the form does not show are kept, so that the whole file is written back.
void save(benchmark::State& state, const BenchInput& input)
{
    Engine engine;
    DocumentCommands::openDescriptor(engine.workspace, engine.settings, engine.data, input.path);
    for (auto _ : state) {
        DocumentCommands::updateDescriptorLines(engine.workspace, Extra::OtherElements::Keep);
        benchmark::DoNotOptimize(DocumentCommands::savedFileBytes(engine.workspace.descriptorLines));
    }
}

// pugixml printing the tree of the same file, indented by tabs as the descriptor is: the work of
// writing the opened descriptor back.
void saveFloor(benchmark::State& state, const BenchInput& input)
{
    const QByteArray bytes = readBenchFile(input.path);
    pugi::xml_document tree;
    if (!tree.load_buffer(bytes.constData(), size_t(bytes.size())))
        throw std::runtime_error("pugixml does not read the input");
    for (auto _ : state) {
        StringWriter writer;
        tree.save(writer, "\t");
        benchmark::DoNotOptimize(writer.text);
    }
}

void registerBenchmarks()
{
    using Run = void (*)(benchmark::State&, const BenchInput&);
    for (const BenchInput& input : benchInputs({"functions", "distinct", "unknown", "keys", "multiline", "oneline"})) {
        for (const auto& [name, run] : {std::pair<const char*, Run>{"Open", open},
                                        {"OpenFloor", openFloor},
                                        {"Save", save},
                                        {"SaveFloor", saveFloor}}) {
            const std::string label = std::string(name) + "/" + input.label().toStdString();
            benchmark::RegisterBenchmark(label.c_str(), run, input)->Unit(benchmark::kMillisecond)->UseRealTime();
        }
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
