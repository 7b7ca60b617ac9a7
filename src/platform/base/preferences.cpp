/*
 * Loads a JSON object of texts and integers into a map at construction, answers reads and changes
 * from memory, and writes the whole map back only on save(). The shared store must be opened with
 * openShared() before shared() is called.
 */
#include "platform/base/preferences.h"

#include <fmt/core.h>

#include <stdexcept>

#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace pelmora {
namespace {

std::unique_ptr<Preferences> sharedStore;

} // namespace

Preferences::Preferences(std::filesystem::path file) : file_(std::move(file)) {
    std::error_code missing;
    if (!std::filesystem::exists(file_, missing))
        return;
    try {
        const auto document = parseJsonText(files::readText(file_));
        if (!document.is_object())
            throw JsonError("not an object");
        for (const auto& [key, value] : document.items()) {
            if (value.is_string()) {
                values_[key] = value.get<std::string>();
            } else if (value.is_number_integer()) {
                values_[key] = value.get<int>();
            } else {
                throw JsonError(fmt::format("the value of \"{}\" is neither a text nor an integer", key));
            }
        }
    } catch (const std::exception& error) {
        // Entries ahead of the bad one are already stored: with {"a": 1, "b": true}, "a" is in the
        // map when "b" throws. Clearing avoids a half-read store.
        values_.clear();
        auto aside = file_;
        // Appends to the file name itself, so "p.json" becomes "p.json.damaged-" and a clock
        // count, which tells copies from different times apart.
        aside += fmt::format(".damaged-{}", clock::wallNow().time_since_epoch().count());
        std::error_code renameError;
        std::filesystem::rename(file_, aside, renameError);
        log::error(fmt::format("The preferences file {} is damaged ({}); it was set aside as {}",
                               file_.string(), error.what(), aside.string()));
        // The damaged file is still in place here, and a later save() would replace it, so
        // construction fails instead.
        if (renameError) {
            throw files::FileError(
                fmt::format("cannot set aside {}: {}", file_.string(), renameError.message()));
        }
    }
}

Preferences& Preferences::shared() {
    if (!sharedStore)
        throw std::logic_error("the preferences store has not been opened");
    return *sharedStore;
}

void Preferences::openShared(std::filesystem::path file) {
    // The new store is built first, so if its constructor throws, the old one stays. On success,
    // references from earlier shared() calls dangle.
    sharedStore = std::make_unique<Preferences>(std::move(file));
}

std::string Preferences::getString(std::string_view key, std::string_view fallback) const {
    auto found = values_.find(key);
    if (found == values_.end())
        return std::string(fallback);
    // A value of the other type gives the fallback too, so hasKey() may be true while this returns
    // the fallback.
    if (const auto* text = std::get_if<std::string>(&found->second))
        return *text;
    return std::string(fallback);
}

int Preferences::getInt(std::string_view key, int fallback) const {
    auto found = values_.find(key);
    if (found == values_.end())
        return fallback;
    if (const auto* number = std::get_if<int>(&found->second))
        return *number;
    return fallback;
}

bool Preferences::hasKey(std::string_view key) const {
    return values_.contains(key);
}

void Preferences::setString(std::string_view key, std::string value) {
    values_[std::string(key)] = std::move(value);
}
void Preferences::setInt(std::string_view key, int value) {
    values_[std::string(key)] = value;
}

void Preferences::deleteKey(std::string_view key) {
    if (auto found = values_.find(key); found != values_.end())
        values_.erase(found);
}

void Preferences::save() const {
    Json document = Json::object();
    for (const auto& [key, value] : values_) {
        // Each value is written as a JSON text or integer, the two kinds the constructor accepts.
        std::visit([&document, &key = key](const auto& each) { document[key] = each; }, value);
    }
    // A bare file name has no parent, so there is no folder to make.
    if (file_.has_parent_path())
        files::makeFolders(file_.parent_path());
    files::writeAtomically(file_, document.dump(1), files::Access::OwnerOnly);
}

} // namespace pelmora
