// SPDX-License-Identifier: MIT
#ifndef JETTER_TESTS_GATEWAY_MQTT_TEMP_FOLDER_H
#define JETTER_TESTS_GATEWAY_MQTT_TEMP_FOLDER_H

// A folder of the test's own under the temporary folder, removed with everything in it.

#include <filesystem>
#include <string>

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    std::string file(const std::string &name) const { return (path_ / name).string(); }
    // Writes text to the named file; its path.
    std::string write(const std::string &name, const std::string &text) const;

private:
    std::filesystem::path path_;
};

#endif
