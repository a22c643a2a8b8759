// Reading single keys of INI files, parsed anew on every call.
#pragma once

#include <cstdint>
#include <string>

namespace Qmsy {

// The value of `key` in `section` of the INI file at `path` (the key alone when
// the section is empty), or `defaultValue` when the file cannot be read or
// parsed, the key is missing or its value is empty. Never throws.
std::string readIniValue(const std::string& path, const std::string& section,
                         const std::string& key, const std::string& defaultValue);
std::string readIniValue(const std::string& path, const std::string& section,
                         const std::string& key);

// As `readIniValue`, for a value whose default must never stand in for the file's (a cipher
// key): a missing file, key or value gives `defaultValue`, but a file that exists and cannot
// be opened or parsed logs an error line and throws Qmsy::QmsyException.
std::string readIniValueOrFail(const std::string& path, const std::string& section,
                               const std::string& key, const std::string& defaultValue);

// As `readIniValue`, then the whole value as a 32-bit signed integer;
// `defaultValue` when there is no value or it is not such a number. Never throws.
int32_t readIniInt(const std::string& path, const std::string& section, const std::string& key,
                   int32_t defaultValue);

// `format` filled with the number, then the text (an integer directive first, a
// text directive second). A format that does not take them comes back unchanged.
std::string formatIntText(const std::string& format, int32_t number, const std::string& text);

}  // namespace Qmsy
