#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "UCommon.h"

/// The settings both programs share: thirteen text values under
/// HKEY_CURRENT_USER\Software\Ruv\Mosaiva\Settings. Creating the record reads them
/// in one pass (one read of the file). Save and the record's release write them back in
/// one pass, so every program that held a record leaves the complete, normalised set
/// behind (missing values get their defaults, codes outside their tables become the
/// codes they read as). A pass writes only the values whose text differs from what the
/// record last read or wrote, and Save also every value the settings window shows. A
/// value that the holder set or shows (the user's choice in the settings window) is
/// written over whatever the file holds; one that differs only because reading filled it
/// in or brought it into range is written only where the file still holds the text read
/// (or still lacks the value), so that what another program stored meanwhile stands, and
/// not at all when the file is locked by another program past the limit or refuses
/// writing: a pass with nothing else to write then raises nothing. Every value is written
/// only where the file's text differs from it, so a pass with nothing to change leaves
/// the file untouched, also one the user may not write.
///
/// Releasing: call TMosvReg::Free. It writes every value, releases the record, and only
/// then lets a failed write (ERegistryException) go on to the caller. The destructor
/// writes only for a record that was not freed that way, as when an exception leaves
/// the holder's scope; it never throws and drops a failure of its own, since another
/// error is then already on its way to the user.
class TMosvReg {
public:
    /// Reads every value. A value stored with another type than text raises
    /// ERegistryException; the record is then not created and nothing is written.
    TMosvReg();
    ~TMosvReg();
    TMosvReg(const TMosvReg&) = delete;
    TMosvReg& operator=(const TMosvReg&) = delete;

    /// Writes the changed values and releases the record; `Reg` is empty afterwards, also
    /// when the write fails. An empty `Reg` is left alone.
    static void Free(std::unique_ptr<TMosvReg>& Reg);
    /// The settings window's store: writes every value the window shows (all but Rotate)
    /// where the file's text differs, so the file holds what the user saw when storing,
    /// and Rotate when it changed. A failed write raises ERegistryException and changes
    /// nothing in the file.
    void Save();

    /// Size := Value when 8 <= Value <= 64, else 8.
    void SetSize(std::int32_t Value);
    /// XY := Value when -5 <= Value <= 5, else 0.
    void SetXY(std::int32_t Value);
    /// Rotate := Value when 2 <= Value <= 20, else 2.
    void SetRotate(std::int32_t Value);

    // Holders read every field and assign all but Size, XY and Rotate directly; those
    // three go through their setters. Reading applies no range to Size and XY.
    std::string BmpFileName;
    std::string OutBmpFileName;
    std::int32_t Size = 8;
    std::int32_t XY = 0;
    TUnitType UnitType = utSankaku;
    bool Brightness = false;
    bool ShadeOff = false;
    bool Shuffle = false;
    std::string DllFileName;
    std::int32_t Rotate = 3;
    TTransType TransType = ttBasic;
    std::string ImageFolderName;
    TImageSource ImageSource = isFile;

private:
    /// Which values a write pass takes as the holder's choice.
    enum class Chosen {
        Set,    ///< those the holder set
        Shown,  ///< also every value the settings window shows
    };
    void ReadSettings();
    void WriteSettings(Chosen chosen);
    static TImageSource IntToImageSource(std::int32_t Value);
    static std::int32_t ImageSourceToInt(TImageSource Source);

    /// Each value's name and text as the record's fields now give it, in write order.
    std::vector<std::pair<std::string, std::string>> Texts() const;

    bool freed_ = false;
    // Each value's text as the record last read or wrote it; nullopt while missing.
    std::map<std::string, std::optional<std::string>> storedTexts_;
    // Each value's text as the fields gave it once read or written: a field whose text
    // differs from it now has been set by the record's holder.
    std::map<std::string, std::string> heldTexts_;
};
