#include "URegistry.h"

#include <vector>

#include "core/Checked.h"
#include "registry/RegistryKey.h"

namespace {
constexpr char kKey[] = "Software\\Ruv\\Mosaiva";
constexpr char kSection[] = "Settings";
}  // namespace

TMosvReg::TMosvReg() { ReadSettings(); }

TMosvReg::~TMosvReg() {
    if (freed_) return;
    try {
        WriteSettings(Chosen::Set);
    } catch (...) {
        // Reached only while another error leaves the holder; that one goes on.
    }
}

void TMosvReg::Free(std::unique_ptr<TMosvReg>& Reg) {
    const std::unique_ptr<TMosvReg> record = std::move(Reg);
    if (!record) return;
    record->freed_ = true;
    record->WriteSettings(Chosen::Set);
}

void TMosvReg::Save() { WriteSettings(Chosen::Shown); }

void TMosvReg::SetSize(std::int32_t Value) { Size = Value >= 8 && Value <= 64 ? Value : 8; }

void TMosvReg::SetXY(std::int32_t Value) { XY = Value >= -5 && Value <= 5 ? Value : 0; }

void TMosvReg::SetRotate(std::int32_t Value) { Rotate = Value >= 2 && Value <= 20 ? Value : 2; }

// One read of the file for the whole record; what each value's text was is kept, so that
// a write pass can leave alone what the record did not change.
void TMosvReg::ReadSettings() {
    const RegistryKey Ini(kKey);
    for (const auto& value : Texts()) storedTexts_[value.first] = Ini.FindString(kSection, value.first);
    Size = Ini.ReadInteger(kSection, "Size", 8);
    XY = Ini.ReadInteger(kSection, "XY", 0);
    BmpFileName = Ini.ReadString(kSection, "BmpFileName", "");
    ImageFolderName = Ini.ReadString(kSection, "ImageFolderName", "");
    OutBmpFileName = Ini.ReadString(kSection, "OutBmpFileName", "_mosvn.bmp");
    UnitType = RegValueToUnitType(Ini.ReadInteger(kSection, "UnitType", 0));
    Brightness = Ini.ReadBool(kSection, "Brightness", false);
    ShadeOff = Ini.ReadBool(kSection, "ShadeOff", false);
    Shuffle = Ini.ReadBool(kSection, "Shuffle", false);
    TransType = RegValueToTransType(Ini.ReadInteger(kSection, "TransType", 1));
    DllFileName = Ini.ReadString(kSection, "DllFileName", "");
    SetRotate(Ini.ReadInteger(kSection, "Rotate", 3));
    ImageSource = IntToImageSource(Ini.ReadInteger(kSection, "ImageSource", ImageSourceToInt(isFile)));
    for (auto& [name, text] : Texts()) heldTexts_[name] = std::move(text);
}

std::vector<std::pair<std::string, std::string>> TMosvReg::Texts() const {
    const auto Bool = [](bool value) { return std::string(value ? "1" : "0"); };
    return {
        {"Size", std::to_string(Size)},
        {"XY", std::to_string(XY)},
        {"BmpFileName", BmpFileName},
        {"OutBmpFileName", OutBmpFileName},
        {"UnitType", std::to_string(UnitTypeToRegValue(UnitType))},
        {"Brightness", Bool(Brightness)},
        {"ShadeOff", Bool(ShadeOff)},
        {"Shuffle", Bool(Shuffle)},
        {"TransType", std::to_string(TransTypeToRegValue(TransType))},
        {"DllFileName", DllFileName},
        {"Rotate", std::to_string(Rotate)},
        {"ImageFolderName", ImageFolderName},
        {"ImageSource", std::to_string(ImageSourceToInt(ImageSource))},
    };
}

// Writes the values whose text differs from what the record last read or wrote, and with
// Chosen::Shown every value the settings window shows, all of them in one replacement of the
// file where the file's text differs, and nothing at all when none does. What the holder
// set or shows is stored as its choice; a text that only reading made (a default, a value
// brought into range) yields to whatever another program stored in between.
void TMosvReg::WriteSettings(Chosen chosen) {
    std::vector<RegistryKey::TextChange> changes;
    for (const auto& [name, text] : Texts()) {
        // The multiplier is no control of the window: only its dialog sets it.
        const bool choice = heldTexts_[name] != text || (chosen == Chosen::Shown && name != "Rotate");
        if (choice || storedTexts_[name] != text) changes.push_back({name, storedTexts_[name], text, choice});
    }
    if (changes.empty()) return;
    // A value left alone keeps the text the record knew, so a later pass again yields to
    // what the other program stored.
    for (const auto& change : RegistryKey::WriteStringsIfUnchanged(kKey, kSection, changes)) {
        storedTexts_[change.name] = change.text;
        heldTexts_[change.name] = change.text;
    }
}

TImageSource TMosvReg::IntToImageSource(std::int32_t Value) { return Value == 1 ? isFolder : isFile; }

std::int32_t TMosvReg::ImageSourceToInt(TImageSource Source) {
    switch (Source) {
        case isFile: return 0;
        case isFolder: return 1;
    }
    RaiseRangeError();
}
