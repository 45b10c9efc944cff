#include "URegistry.h"

#include "Checked.h"
#include "RegistryKey.h"

namespace {
constexpr char kKey[] = "Software\\Ruv\\Mosaiva";
constexpr char kSection[] = "Settings";
}  // namespace

TMosvReg::TMosvReg() { ReadSettings(); }

TMosvReg::~TMosvReg() {
    if (freed_) return;
    try {
        WriteSettings();
    } catch (...) {
        // Reached only while another error leaves the holder; that one goes on.
    }
}

void TMosvReg::Free(std::unique_ptr<TMosvReg>& Reg) {
    const std::unique_ptr<TMosvReg> record = std::move(Reg);
    if (!record) return;
    record->freed_ = true;
    record->WriteSettings();
}

void TMosvReg::Save() { WriteSettings(); }

void TMosvReg::SetSize(std::int32_t Value) { Size = Value >= 8 && Value <= 64 ? Value : 8; }

void TMosvReg::SetXY(std::int32_t Value) { XY = Value >= -5 && Value <= 5 ? Value : 0; }

void TMosvReg::SetRotate(std::int32_t Value) { Rotate = Value >= 2 && Value <= 20 ? Value : 2; }

void TMosvReg::ReadSettings() {
    const RegistryKey Ini(kKey);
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
}

void TMosvReg::WriteSettings() {
    RegistryKey Ini(kKey);
    Ini.WriteInteger(kSection, "Size", Size);
    Ini.WriteInteger(kSection, "XY", XY);
    Ini.WriteString(kSection, "BmpFileName", BmpFileName);
    Ini.WriteString(kSection, "OutBmpFileName", OutBmpFileName);
    Ini.WriteInteger(kSection, "UnitType", UnitTypeToRegValue(UnitType));
    Ini.WriteBool(kSection, "Brightness", Brightness);
    Ini.WriteBool(kSection, "ShadeOff", ShadeOff);
    Ini.WriteBool(kSection, "Shuffle", Shuffle);
    Ini.WriteInteger(kSection, "TransType", TransTypeToRegValue(TransType));
    Ini.WriteString(kSection, "DllFileName", DllFileName);
    Ini.WriteInteger(kSection, "Rotate", Rotate);
    Ini.WriteString(kSection, "ImageFolderName", ImageFolderName);
    Ini.WriteInteger(kSection, "ImageSource", ImageSourceToInt(ImageSource));
}

TImageSource TMosvReg::IntToImageSource(std::int32_t Value) { return Value == 1 ? isFolder : isFile; }

std::int32_t TMosvReg::ImageSourceToInt(TImageSource Source) {
    switch (Source) {
        case isFile: return 0;
        case isFolder: return 1;
    }
    RaiseRangeError();
}
