#pragma once

#include <string>
#include <vector>

/// The entries of one picture folder, from which a random picture that loads is picked.
/// Names with a picture extension are held as "folder/name"; every other entry keeps its
/// bare name (and so never loads unless the working folder holds such a file).
class TImageShelf {
public:
    /// Lists FolderName. An empty FolderName raises ERangeError; a folder that does not
    /// exist or cannot be read gives an empty shelf.
    explicit TImageShelf(const std::string& FolderName);

    /// FileName := a randomly drawn entry that loads as a picture, or "" when none does.
    /// Entries that fail to load are dropped from the shelf. A picture that loads but
    /// cannot become a bitmap lets its exception through.
    void PickImageFile(std::string& FileName);

    /// True when the lower-cased extension is ".bmp", ".jpg", ".jpeg" or ".png".
    static bool IsImageFile(const std::string& FileName);

    /// The entries still on the shelf: in the order of the listing until a pick drops one.
    const std::vector<std::string>& FileList() const { return FFileList; }

private:
    std::vector<std::string> FFileList;
};
