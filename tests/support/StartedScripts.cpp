/*
 * Helpers for tests that start shell scripts detached: one writes an executable script, and the
 * other checks every 10 ms for a file such a script leaves.
 */
#include "StartedScripts.h"

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

void WriteScript(const std::string& path, const std::string& body) {
    {
        std::ofstream out(path, std::ios::binary);
        out << "#!/bin/sh\n" << body;
        if (!out) throw std::runtime_error("cannot write " + path);
    }
    chmod(path.c_str(), 0755);
}

std::string WaitForFile(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::ifstream in{path, std::ios::binary}) {
            std::ostringstream text;
            text << in.rdbuf();
            return text.str();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
}
