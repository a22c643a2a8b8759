// Reading single keys of INI files: parsed anew on every call, or once while a snapshot of
// the file lives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Qmsy {

// The value of `key` in `section` of the INI file at `path` (the key alone when
// the section is empty), or `defaultValue` when the file cannot be read or
// parsed, the key is missing or its value is empty. Values come trimmed: blanks around the
// "=" and at the ends of the line are not part of the value ("KEY = 5 " gives "5"). Never
// throws.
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

// The whole text of the file at `path`, for a reader with a parser of its own (the logger's).
// False when the file cannot be opened. Never throws.
bool readIniText(const std::string& path, std::string& text) noexcept;

// `format` filled with the number, then the text (an integer directive first, a
// text directive second). A format that does not take them comes back unchanged.
std::string formatIntText(const std::string& format, int32_t number, const std::string& text);

// While a snapshot lives, the functions above read the file at its path as it was the first
// time one of them read it within the snapshot's life: the file is opened, read and parsed
// once, however many keys are asked for (the console holds one for each request, so that a
// change to the file takes effect at the next request). Other paths are read anew on every
// call. Snapshots nest: the latest one made is the one in use until it ends. For the
// program's one request thread: not safe to use from several threads.
class IniSnapshot {
  public:
    explicit IniSnapshot(std::string path);
    ~IniSnapshot();
    IniSnapshot(const IniSnapshot&) = delete;
    IniSnapshot& operator=(const IniSnapshot&) = delete;

    // The file's state as read (once) and parsed (once), defined in the source.
    struct File;

  private:
    std::unique_ptr<File> file_;
    // The one in use before this one, back in use when this one ends.
    File* previous_;
};

}  // namespace Qmsy
