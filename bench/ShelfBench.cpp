// The folder shelf's pick on a folder of many entries that are not pictures and one that
// is: every other entry is drawn, fails to load and is dropped before the picture comes
// up, so the pick's cost is that of dropping entries. One row per folder size.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "UImageShelf.h"
#include "core/Bitmap.h"
#include "pictures/BmpWriter.h"

namespace {

// The folder for `entries` entries, written once and removed at exit.
class Folder {
public:
    explicit Folder(int entries)
        : path_("/tmp/mosv-shelf-bench-" + std::to_string(getpid()) + "-" + std::to_string(entries)) {
        std::filesystem::create_directory(path_);
        for (int i = 1; i < entries; ++i) std::ofstream(path_ + "/notes-" + std::to_string(i) + ".txt") << "text";
        SaveBitmapFile(Bitmap(64, 64), path_ + "/only.bmp");
    }
    ~Folder() { std::filesystem::remove_all(path_); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

void BM_PickAmongNonPictures(benchmark::State& state) {
    const Folder folder(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TImageShelf shelf(folder.Path());
        std::string picked;
        shelf.PickImageFile(picked);
        if (picked != folder.Path() + "/only.bmp") state.SkipWithError("picked something else");
    }
}

BENCHMARK(BM_PickAmongNonPictures)->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
