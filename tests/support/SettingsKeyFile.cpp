/*
 * Reads one string from the key file that GLib's keyfile settings backend writes, giving "" when
 * the file, the key or a string value is absent.
 */
#include "SettingsKeyFile.h"

#include <glib.h>

std::string StoredSetting(const std::string& configHome, const char* group, const char* key) {
    g_autoptr(GKeyFile) file = g_key_file_new();
    const std::string path = configHome + "/glib-2.0/settings/keyfile";
    if (!g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_NONE, nullptr)) return "";
    g_autofree char* text = g_key_file_get_value(file, group, key, nullptr);
    if (!text) return "";
    // Values are stored as GVariant text, so 'a.png' with its quotes parses to a.png.
    g_autoptr(GVariant) value = g_variant_parse(G_VARIANT_TYPE_STRING, text, nullptr, nullptr, nullptr);
    return value ? g_variant_get_string(value, nullptr) : "";
}
