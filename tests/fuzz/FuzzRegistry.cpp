// Any registry file text either parses or raises ERegistryException; one that parses
// survives being written and read again unchanged, also after a text value is set.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/Exceptions.h"
#include "registry/RegistryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        RegistryFile file = RegistryFile::Parse(text, "fuzz.reg");
        const std::string key = "HKEY_CURRENT_USER\\Software\\Ruv\\Mosaiva\\Settings";
        if (const std::string* stored = file.FindData(key, "Size")) DecodeTextData(*stored);
        const std::string value(text.substr(0, 64));
        file.SetData(key, "Size", EncodeTextData(value));
        const std::string written = file.Format();
        const RegistryFile reread = RegistryFile::Parse(written, "fuzz.reg");
        if (reread.Format() != written) std::abort();
        const std::string* back = reread.FindData(key, "Size");
        if (!back) std::abort();
        const auto decoded = DecodeTextData(*back);
        if (!decoded || *decoded != value.substr(0, value.find('\0'))) std::abort();
    } catch (const ERegistryException&) {
    }
    return 0;
}
