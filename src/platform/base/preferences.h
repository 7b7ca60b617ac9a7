// The preferences store: texts and integers by key, kept in one file of the data folder.
//
// save() replaces the file atomically and leaves it readable by its owner alone. A damaged file is
// set aside under a new name, with a log line, and the store starts empty; it is never
// overwritten. Main thread only.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace pelmora {

class Preferences {
public:
    // Reads the file when it exists.
    explicit Preferences(std::filesystem::path file);

    // The store that the app uses, opened by the app at start; tests open their own.
    static Preferences& shared();
    static void openShared(std::filesystem::path file);

    std::string getString(std::string_view key, std::string_view fallback = {}) const;
    int getInt(std::string_view key, int fallback = 0) const;
    bool hasKey(std::string_view key) const;

    void setString(std::string_view key, std::string value);
    void setInt(std::string_view key, int value);
    void deleteKey(std::string_view key);

    // Throws files::FileError when the file cannot be written; the values stay in memory.
    void save() const;

    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    std::map<std::string, std::variant<std::string, int>, std::less<>> values_;
};

} // namespace pelmora
