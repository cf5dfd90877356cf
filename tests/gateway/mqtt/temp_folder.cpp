// SPDX-License-Identifier: MIT
#include "temp_folder.h"

#include <cstdlib>
#include <fstream>
#include <vector>

// Makes a fresh folder with mkdtemp and deletes its whole tree on destruction; if mkdtemp fails,
// path_ stays empty and the destructor removes nothing.
TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "jetter-mqtt-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs a writable copy ending in a null.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) != nullptr) {
        path_ = name.data();
    }
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    if (!path_.empty()) {
        std::filesystem::remove_all(path_, ignored);
    }
}

std::string TempFolder::write(const std::string &name, const std::string &text) const
{
    const std::string path = file(name);
    std::ofstream(path, std::ios::trunc) << text;
    return path;
}
