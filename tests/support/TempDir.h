// A fresh temporary directory per test, removed with its contents at the end.
#pragma once

#include <string>

namespace QmsyTest {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // The path of `name` inside the directory.
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes `contents` to `name` inside the directory and returns its path.
    std::string write(const std::string& name, const std::string& contents) const;
    // The whole contents of a file; empty when it cannot be read.
    static std::string read(const std::string& path);

  private:
    std::string path_;
};

}  // namespace QmsyTest
