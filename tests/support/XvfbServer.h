#pragma once

#include <string>
#include <sys/types.h>

/// A private virtual X server with one screen, started on a free display number and
/// stopped when the object goes. Raises std::runtime_error when Xvfb does not start.
class XvfbServer {
public:
    XvfbServer(int width, int height);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    /// The DISPLAY value, ":N".
    const std::string& Name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};
