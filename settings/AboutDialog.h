#pragma once

#include <string>

/// The about box's texts; Execute shows the box with them. An empty Caption keeps the
/// box's own caption and an empty Title shows the application's title.
class TAboutDialog {
public:
    std::string Caption;
    std::string Title;
    std::string Version;
    std::string Copyright;
    std::string Year;

    /// Shows the about box modally; true when it was closed with its OK button.
    bool Execute() const;
};
