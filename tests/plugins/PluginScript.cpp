#include "PluginScript.h"

#include "PluginHooks.h"

namespace {

PluginScript& Script() {
    static PluginScript script;
    return script;
}

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

}  // namespace

ScriptedPlugins::ScriptedPlugins(PluginScript script) {
    Script() = std::move(script);
    Log().clear();
}

ScriptedPlugins::~ScriptedPlugins() {
    Script() = {};
    Log().clear();
}

const std::vector<std::string>& ScriptedPlugins::Calls() const { return Log(); }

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

void TestPluginLoaded() { Log().push_back("load"); }

void TestPluginUnloaded() { Log().push_back("unload"); }

std::int32_t TestPluginMarker() {
    Log().push_back("LumivexaDLL");
    return Script().marker();
}

void TestPluginImageSize(std::int32_t Width, std::int32_t Height, std::int32_t* OutWidth, std::int32_t* OutHeight) {
    Log().push_back(PluginCall("MakeImageSize", {Width, Height}));
    Script().imageSize(Width, Height, OutWidth, OutHeight);
}

void TestPluginTransMethod(std::int32_t OutWidth, std::int32_t OutHeight, std::int32_t X, std::int32_t Y,
                           std::int32_t* SrcX, std::int32_t* SrcY) {
    Log().push_back(PluginCall("MakeTransMethod", {OutWidth, OutHeight, X, Y}));
    Script().transMethod(OutWidth, OutHeight, X, Y, SrcX, SrcY);
}

std::int32_t TestPluginSymmetry() {
    Log().push_back("SymmetryType");
    return Script().symmetry();
}
