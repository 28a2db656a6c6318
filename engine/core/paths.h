// Where the game keeps its files, and who this device is.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The per-user data folder, after SDL_GetPrefPath's convention:
// $XDG_DATA_HOME/<org>/<app>/, or ~/.local/share/<org>/<app>/ when XDG_DATA_HOME is not set.
std::filesystem::path default_data_dir(const std::string& org, const std::string& app);

// A stable identifier of this machine. Taken from the OS where it offers one (the machine id,
// hashed with the game's name so it cannot be linked back), otherwise generated once and kept
// in the data folder (unless `keep` is false: then the made one is used for this run only). Never
// empty.
std::string device_identifier(const std::filesystem::path& data_dir, bool keep = true);

// Writes bytes to path through a temporary file of its own beside it (so writers never share
// one), flushed to disk before the rename; the folder is flushed after it, so the new file
// survives a power cut. A crash never leaves a half-written file at `path`. Returns false (and
// leaves the old file) on error; true once the new file is in place, with *error then holding a
// warning if the folder could not be flushed.
bool write_file_atomic(const std::filesystem::path& path, const std::string& bytes, std::string* error = nullptr);
std::optional<std::string> read_file(const std::filesystem::path& path);

// Several files written as write_file_atomic writes one, in one pass: each is written whole
// under its own temporary name, then all are flushed, renamed into place, and their folder
// flushed once. One that fails does not stop the others. With flush false nothing is flushed:
// each file is still whole or absent after a crash of the process, but a power cut may lose it
// (for copies of a file that is itself flushed, where a flush each would cost more than it saves).
struct FileWrite {
  std::filesystem::path path;
  std::string bytes;
};
struct FileWriteResult {
  bool ok = false;
  std::string error;  // why it failed; or, when ok, a warning that the folder could not be flushed
};
std::vector<FileWriteResult> write_files_atomic(const std::vector<FileWrite>& files, bool flush = true);

// A stored file larger than this is damaged, not data: it is refused without being read.
inline constexpr std::uintmax_t k_max_stored_file_bytes = 1u << 20;

struct FileRead {
  enum Status { ok, missing, too_large, unreadable };
  Status status = missing;
  std::string bytes;
  std::uintmax_t size = 0;  // on too_large: the file's size
  std::string error;        // on unreadable: why
};
// Reads the whole file unless it is larger than max_bytes.
FileRead read_file_limited(const std::filesystem::path& path, std::uintmax_t max_bytes = k_max_stored_file_bytes);

// Removes the temporary files that write_file_atomic left beside each of `paths` (all in one
// folder) in processes that died while writing. Files of processes still running are left alone.
// With once, only the first call of this process for these paths looks.
void remove_stale_temp_files(const std::vector<std::filesystem::path>& paths, bool once = false);

// Moves the files that exist among `files` into a new folder kept-aside/<UTC date-time> of
// `data_dir`, under their own names, so that nothing a save is about to replace is lost. Returns
// that folder; on error, nothing (files already moved stay in it, and *error says why).
std::optional<std::filesystem::path> keep_aside(const std::filesystem::path& data_dir,
                                                const std::vector<std::filesystem::path>& files,
                                                std::string* error = nullptr);

// Texts from files (a damaged file's contents, a parser's message) are cut to this many bytes
// before they reach the log.
inline constexpr std::size_t k_max_logged_bytes = 300;
std::string cut_for_log(std::string_view text, std::size_t max_bytes = k_max_logged_bytes);

// The steps of write_file_atomic and keep_aside, for tests that fail or stop a save at each one.
enum class FileStep { create, write, flush, rename, flush_folder, move_aside };
// Called before each step; a non-zero result fails the step with that errno. Null: no hook.
using FileStepHook = int (*)(FileStep step, const std::filesystem::path& target);
void set_file_step_hook(FileStepHook hook);

// An advisory lock on a data folder (the file brinewake.lock in it), held until the object goes
// or the process ends, however it ends. One process at a time owns a folder: the game for its
// whole run, a tool that writes while it writes.
class FolderLock {
 public:
  FolderLock() = default;
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

  // Takes the lock for `holder` (a short text such as "the game"), waiting up to `wait_seconds`
  // while another process holds it. When it cannot be had, held() is false and holder() names
  // who has it ("the game (pid 1234)"), or error() says why the lock file could not be used.
  static FolderLock take(const std::filesystem::path& dir, const std::string& holder, double wait_seconds = 0);

  bool held() const { return fd_ >= 0; }
  const std::string& holder() const { return holder_; }
  const std::string& error() const { return error_; }
  void release();

 private:
  int fd_ = -1;
  std::string holder_;
  std::string error_;
};

inline constexpr const char* k_folder_lock_file = "brinewake.lock";

// Called with the path after each file write_file_atomic or write_files_atomic has put in place
// (never after a failed write), and with the new path of each file keep_aside has moved. A
// platform whose files live elsewhere (a browser keeps them in IndexedDB) copies them there from
// it. Pass nullptr to remove it.
using FileSavedHook = void (*)(const std::filesystem::path& path);
void set_file_saved_hook(FileSavedHook hook);

}  // namespace engine
