// Where the game keeps its files, and who this device is.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// The per-user data folder, after SDL_GetPrefPath's convention:
// $XDG_DATA_HOME/<org>/<app>/, or ~/.local/share/<org>/<app>/ when XDG_DATA_HOME is not set.
std::filesystem::path default_data_dir(const std::string& org, const std::string& app);

// A stable identifier of this machine. Taken from the OS where it offers one (the machine id,
// hashed with the game's name so it cannot be linked back), otherwise generated once and kept
// in the data folder. Never empty.
std::string device_identifier(const std::filesystem::path& data_dir);

// Writes bytes to path through a temporary file beside it, flushed to disk before the rename,
// so a crash never leaves a half-written file. Returns false (and leaves the old file) on error.
bool write_file_atomic(const std::filesystem::path& path, const std::string& bytes, std::string* error = nullptr);
std::optional<std::string> read_file(const std::filesystem::path& path);

// Called with the path after each file write_file_atomic has put in place, never after a failed
// write. A platform whose files live elsewhere (a browser keeps them in IndexedDB) copies them
// there from it. Pass nullptr to remove it.
using FileSavedHook = void (*)(const std::filesystem::path& path);
void set_file_saved_hook(FileSavedHook hook);

}  // namespace engine
