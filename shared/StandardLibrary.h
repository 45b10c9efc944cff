#pragma once

#include <cstdint>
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

// ---- Starting files and testing folders

/// Show commands: how a started program or opened file should appear.
inline constexpr std::int32_t SW_HIDE = 0;
inline constexpr std::int32_t SW_SHOW = 5;

/// ExecuteFile's failures; a started request gives a value above 32.
inline constexpr std::int32_t SE_ERR_FNF = 2;             ///< the file does not exist
inline constexpr std::int32_t SE_ERR_PNF = 3;             ///< the folder cannot be entered
inline constexpr std::int32_t SE_ERR_ACCESSDENIED = 5;    ///< the program may not be run
inline constexpr std::int32_t ERROR_BAD_FORMAT = 11;      ///< the file is no program
inline constexpr std::int32_t SE_ERR_NOASSOC = 31;        ///< nothing could open the file

/// Starts FileName in Folder without waiting for its end. A relative FileName is looked
/// up in Folder (in the current directory when Folder is empty). A regular file that may
/// be executed is run as a program of its own session, with no shell: Parameters split at
/// blanks become its arguments, Folder its working directory. Any other file, and one
/// marked executable that the system cannot run, is handed to the desktop's associated
/// program (xdg-open, found on PATH), which gets the file's full name and no Parameters;
/// that opener ends at once, unsuccessfully, when nothing can show the file, so it is
/// given up to a second to fail, and one still running then counts as started. A file
/// that does not exist gives SE_ERR_FNF and starts nothing; a started request gives a
/// value above 32, failures the codes above: SE_ERR_NOASSOC when there is no opener or it
/// failed, 0 when the system is out of resources. ShowCmd is SW_HIDE or SW_SHOW; the
/// programs started here open no window of their own that it could hide.
std::int32_t ExecuteFile(const std::string& FileName, const std::string& Parameters,
                         const std::string& Folder, std::int32_t ShowCmd);

/// True when FileName names an existing regular file: no folder, pipe or device (a link
/// counts as what it points to).
bool FileExists(const std::string& FileName);

/// True when Path can be made the current directory; a relative Path is taken from the
/// current directory, and an empty one is false. The current directory is the same
/// afterwards; when the one found on entry can no longer be entered, EInOutError.
bool FolderExists(const std::string& Path);
