/*
 * Writes a PluginScript as a line-based text file into a temporary folder and names that folder in
 * an environment variable, so the scripted plug-ins in the host process can read it when loaded;
 * the destructor removes the variable. Calls returns each line of the calls file in that same
 * folder. The remaining functions build call strings in that format, test plug-in paths, the
 * faulty libraries followed by a pipe, and the check of a failure line.
 */
#include "PluginScript.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "FaultyPlugins.h"
#include "ScriptFile.h"

namespace {

const char* FailureName(PluginScript::Failure failure) {
    switch (failure) {
        case PluginScript::Failure::Exception: return "exception";
        case PluginScript::Failure::Other: return "other";
        case PluginScript::Failure::Fault: return "fault";
    }
    return "";
}

}  // namespace

// One line per setting, keyword first; unset options are left out, but the marker and symmetry
// lines are always written, so the default script gives "marker 1" and "symmetry 4".
ScriptedPlugins::ScriptedPlugins(const PluginScript& script) {
    std::ofstream out(folder_ / kScriptFile);
    out << "marker";
    for (const std::int32_t answer : script.markers) out << ' ' << answer;
    out << '\n';
    if (script.size) out << "size " << script.size->first << ' ' << script.size->second << '\n';
    if (script.sizeUnset) out << "size unset\n";
    if (const auto& c = script.cell) out << "cell " << c->X << ' ' << c->Y << ' ' << c->SrcX << ' ' << c->SrcY << '\n';
    if (script.othersUnset) out << "others unset\n";
    out << "symmetry " << script.symmetry << '\n';
    if (!script.failingCall.empty()) out << "fail " << script.failingCall << ' ' << FailureName(script.failure) << '\n';
    setenv(kScriptFolderVariable, folder_.Path().c_str(), 1);
}

ScriptedPlugins::~ScriptedPlugins() { unsetenv(kScriptFolderVariable); }

std::vector<std::string> ScriptedPlugins::Calls() const {
    std::ifstream in(folder_ / kCallsFile);
    std::vector<std::string> calls;
    for (std::string line; std::getline(in, line);) calls.push_back(line);
    return calls;
}

std::string PluginCall(const char* name, std::initializer_list<std::int32_t> arguments) {
    std::string text = name;
    char separator = '(';
    for (const std::int32_t a : arguments) {
        text += separator;
        text += std::to_string(a);
        separator = ',';
    }
    return text + ")";
}

std::string TestPluginPath(const std::string& name) { return std::string(MOSV_TEST_PLUGIN_DIR) + "/" + name + ".so"; }

std::vector<FaultyLibrary> FaultyLibraries(const std::string& pipe) {
    std::vector<FaultyLibrary> libraries;
    for (const FaultyPlugin& plugin : kFaultyPlugins) libraries.push_back({plugin.plugin, TestPluginPath(plugin.plugin), &plugin});
    // mkfifo fails on an existing path, so each call needs a fresh `pipe` or it throws.
    if (mkfifo(pipe.c_str(), 0600) != 0) throw std::runtime_error("cannot make the pipe " + pipe);
    libraries.push_back({"a pipe named as the library", pipe, nullptr});
    return libraries;
}

bool TellsFailure(const std::string& line, const FaultyPlugin& plugin, const std::string& path) {
    const std::string file = "DLL[" + path + "]";
    // A known ending must match exactly; otherwise any single line naming the file followed by
    // some text passes.
    if (plugin.told) return line == file + plugin.told;
    return line.starts_with(file) && line.size() > file.size() && line.find('\n') == std::string::npos;
}
