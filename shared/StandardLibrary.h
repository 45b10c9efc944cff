#pragma once

#include <string>
#include <vector>

// Routines that both programs share.

// ---- Error messages

/// Sounds the error beep and shows `Msg` in a modal error box with one OK button;
/// returns when the user has closed it.
void ShowErrorMessage(const std::string& Msg);

// ---- Folder listing

/// Appends the names of every entry of Folder to List: subfolders, hidden entries and
/// "." and ".." included, in the order the system returns them. Does nothing when List is
/// null. An empty Folder raises ERangeError; a folder that does not exist or cannot be
/// read adds nothing.
void ListFiles(const std::string& Folder, std::vector<std::string>* List);
/// As ListFiles, for the entries whose names match Mask ("*" and "?" wildcards; a name
/// without a dot also matches as if it ended in one, so "*.*" matches every entry).
void FindFiles(std::string Folder, const std::string& Mask, std::vector<std::string>* List);
