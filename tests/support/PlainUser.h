#pragma once

#include <optional>
#include <string>

#include "TempFolder.h"

// Permission bits bind a process only when it does not run as root. A test that shows
// what a user without a right meets gives its files to a plain user and acts in a child
// process that has dropped root's rights; as a plain user already, both do nothing.

/// Gives `path` and everything below it to the user that DropRootRights becomes.
void GiveToPlainUser(const std::string& path);

/// For a child process: gives up root's rights for good by becoming the user "nobody".
/// True when the process now runs without them, also when it never had them.
bool DropRootRights();

/// Whether a child process can drop root's rights here; a test skips when it cannot.
bool CanDropRootRights();

/// A program that the user DropRootRights becomes can start: the program itself where
/// that user reaches it, else a copy of it and of its helpers (the "mosv_" files, which
/// the programs find beside themselves) in a temporary folder open to every user, for as
/// long as the object lives. A checkout in a folder closed to others needs the copy.
class PlainUserProgram {
public:
    explicit PlainUserProgram(const std::string& program);

    const std::string& Path() const { return path_; }

private:
    std::optional<TempFolder> copy_;
    std::string path_;
};
