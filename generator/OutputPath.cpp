/*
 * Places a bare output name beside the program file and leaves any name holding a slash alone.
 */
#include "OutputPath.h"

#include "core/Exceptions.h"
#include "files/FileNames.h"

std::string CompleteOutputPath(const std::string& OutFile, const std::string& ProgramFile) {
    // Even a trailing slash counts.
    if (OutFile.find('/') != std::string::npos) return OutFile;
    if (ProgramFile.empty())
        throw EInOutError(OutFile + ": プログラム自身のフォルダが分からないため、出力ファイルを保存できません。" +
                          "フォルダを含めた出力ファイル名を指定して下さい。");
    return ExtractFileDir(ProgramFile) + "/" + OutFile;
}
