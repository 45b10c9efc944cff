// A plug-in whose answers the loading test scripts (ScriptFile.h) and which writes down
// every call, load and unload. Built once with every export and once without each of them
// (MOSV_WITHOUT_<export>).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "MosvPlugin.h"
#include "ScriptFile.h"

namespace {

// The parsed script. Each default is what an absent item leaves: markers starts as one answer 1
// that repeats, no size and no cell are given, and symmetry is 4.
struct Script {
    std::vector<int32_t> markers{1};
    // Both false means no size line, so MakeImageSize echoes its input. A size line sets exactly
    // one of the two.
    bool sizeGiven = false, sizeUnset = false;
    int32_t width = 0, height = 0;
    bool cellGiven = false, othersUnset = false;
    int32_t cellX = 0, cellY = 0, cellSrcX = 0, cellSrcY = 0;
    int32_t symmetry = 4;
    // failingCall is compared with each export's name. failure chooses the way the call fails.
    std::string failingCall, failure;
};

class Plugin {
public:
    // Runs when the library is loaded, as the constructor of the namespace-scope object. The
    // script is parsed before the calls file is opened, so "load" is the first line logged.
    Plugin() {
        const char* folder = std::getenv(kScriptFolderVariable);
        // Without the variable nothing is read or written: calls_ stays null, so every Log returns
        // at once, and the default script still answers.
        if (!folder) return;
        // A missing script file leaves the stream failed, so the loop reads no line and every
        // default stays.
        std::ifstream in(std::string(folder) + "/" + kScriptFile);
        for (std::string line; std::getline(in, line);) Parse(line);
        // Mode "w" empties the file on each load, so it holds only what the latest load saw.
        calls_ = std::fopen((std::string(folder) + "/" + kCallsFile).c_str(), "w");
        Log("load");
    }
    // Runs at unload, which makes "unload" the last line of the calls file.
    ~Plugin() {
        Log("unload");
        if (calls_) std::fclose(calls_);
    }

    /// Writes the call down and fails it when the script says so. Each line is out before
    /// the call goes on, so a fault of the call loses none of them.
    void Call(const char* name, const std::string& arguments = "") {
        Log(name + arguments);
        // Only the call that the script names fails. Every other call returns once it is logged.
        if (script_.failingCall != name) return;
        if (script_.failure == "exception") throw std::runtime_error(std::string(name) + " failed");
        if (script_.failure == "other") throw 42;
        // Any failure word other than "exception" and "other", fault included, ends the process
        // here.
        __builtin_trap();
    }

    const Script& script() const { return script_; }
    int32_t NextMarker() {
        // Clamps the index to the last answer. With "marker 0 1" the calls answer 0, then 1, then
        // 1 again for every later call.
        const int32_t answer = script_.markers.at(std::min(markerCalls_, script_.markers.size() - 1));
        ++markerCalls_;
        return answer;
    }

private:
    // The first word chooses the item, and lines with an unknown first word are ignored. A later
    // line for the same item overrides an earlier one.
    void Parse(const std::string& line) {
        std::istringstream words(line);
        std::string item;
        words >> item;
        if (item == "marker") {
            // A marker line replaces the default answer rather than adding to it.
            script_.markers.clear();
            for (int32_t answer; words >> answer;) script_.markers.push_back(answer);
        } else if (item == "size") {
            std::string first;
            words >> first;
            // "size unset" makes MakeImageSize write nothing. Otherwise the first word is the
            // width, so "size 300 10" gives 300 by 10.
            script_.sizeUnset = first == "unset";
            script_.sizeGiven = !script_.sizeUnset;
            if (script_.sizeGiven) {
                script_.width = std::stoi(first);
                words >> script_.height;
            }
        } else if (item == "cell") {
            script_.cellGiven = true;
            words >> script_.cellX >> script_.cellY >> script_.cellSrcX >> script_.cellSrcY;
        } else if (item == "others") {
            script_.othersUnset = true;
        } else if (item == "symmetry") {
            words >> script_.symmetry;
        } else if (item == "fail") {
            words >> script_.failingCall >> script_.failure;
        }
    }

    void Log(const std::string& line) {
        if (!calls_) return;
        std::fprintf(calls_, "%s\n", line.c_str());
        std::fflush(calls_);
    }

    Script script_;
    std::FILE* calls_ = nullptr;
    // Counts every marker call since load, failed calls excepted.
    std::size_t markerCalls_ = 0;
} plugin;

// Without std::to_string, whose digit table would keep the library from being unloaded.
std::string Arguments(std::initializer_list<int32_t> values) {
    // Builds "(a,b,...)", so {300, 10} gives "(300,10)". The 16-byte buffer holds a separator, the
    // 11 characters of the longest int32_t and the terminator.
    std::string text;
    char separator = '(';
    for (const int32_t v : values) {
        char number[16];
        std::snprintf(number, sizeof number, "%c%d", separator, v);
        text += number;
        separator = ',';
    }
    return text + ")";
}

}  // namespace

#ifndef MOSV_WITHOUT_LumivexaDLL
int32_t LumivexaDLL() {
    // A scripted failure leaves here before NextMarker, so a failed call uses up no answer.
    plugin.Call("LumivexaDLL");
    return plugin.NextMarker();
}
#endif

#ifndef MOSV_WITHOUT_MakeImageSize
void MakeImageSize(int32_t Width, int32_t Height, int32_t* OutWidth, int32_t* OutHeight) {
    plugin.Call("MakeImageSize", Arguments({Width, Height}));
    const Script& s = plugin.script();
    // With "size unset" the host's out values stay as they were. Otherwise the input size is
    // echoed unless a size line gave one.
    if (s.sizeUnset) return;
    *OutWidth = s.sizeGiven ? s.width : Width;
    *OutHeight = s.sizeGiven ? s.height : Height;
}
#endif

#ifndef MOSV_WITHOUT_MakeTransMethod
void MakeTransMethod(int32_t OutWidth, int32_t OutHeight, int32_t X, int32_t Y, int32_t* SrcX, int32_t* SrcY) {
    plugin.Call("MakeTransMethod", Arguments({OutWidth, OutHeight, X, Y}));
    const Script& s = plugin.script();
    // The scripted cell takes its given source. Every other cell maps to itself, unless "others
    // unset" is set, in which case nothing is written.
    if (s.cellGiven && X == s.cellX && Y == s.cellY) {
        *SrcX = s.cellSrcX;
        *SrcY = s.cellSrcY;
    } else if (!s.othersUnset) {
        *SrcX = X;
        *SrcY = Y;
    }
}
#endif

#ifndef MOSV_WITHOUT_SymmetryType
int32_t SymmetryType() {
    plugin.Call("SymmetryType");
    return plugin.script().symmetry;
}
#endif
