#include "StandardLibrary.h"

#include <dirent.h>
#include <fnmatch.h>

#include <memory>

#include "Checked.h"

#include "ErrorBox.h"

// ---- Error messages

// The box sounds the beep before it opens.
void ShowErrorMessage(const std::string& Msg) { ShowErrorBox(Msg); }

// ---- Folder listing

namespace {

struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};

bool MatchesMask(const std::string& Mask, const std::string& Name) {
    if (fnmatch(Mask.c_str(), Name.c_str(), 0) == 0) return true;
    return Name.find('.') == std::string::npos &&
           fnmatch(Mask.c_str(), (Name + ".").c_str(), 0) == 0;
}

}  // namespace

void ListFiles(const std::string& Folder, std::vector<std::string>* List) {
    FindFiles(Folder, "*.*", List);
}

void FindFiles(std::string Folder, const std::string& Mask, std::vector<std::string>* List) {
    if (!List) return;
    if (Folder.empty()) RaiseRangeError();
    if (Folder.back() != '/') Folder += '/';
    const std::unique_ptr<DIR, DirectoryCloser> directory(opendir(Folder.c_str()));
    if (!directory) return;
    while (const dirent* entry = readdir(directory.get()))
        if (MatchesMask(Mask, entry->d_name)) List->push_back(entry->d_name);
}
