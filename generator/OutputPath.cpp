#include "OutputPath.h"

#include "FileNames.h"

std::string CompleteOutputPath(const std::string& OutFile, const std::string& ProgramFile) {
    if (OutFile.find('/') != std::string::npos) return OutFile;
    return ExtractFileDir(ProgramFile) + "/" + OutFile;
}
