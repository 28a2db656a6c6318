/*
 * Does the engine's file work on POSIX calls: whole-file replacement, bounded reads, moving files
 * aside, locking a folder and identifying the device. A single write goes through the batch
 * writer, which takes its files through creating, flushing and renaming in separate passes and
 * records each failure in that file's own result. The process id in a temporary name is what the
 * stale-file cleanup later parses to learn whether the writer is gone. Two process-wide hooks cut
 * across this: one can fail a step by supplying an errno, the other hears of each path put in
 * place.
 */
#include "engine/core/paths.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

namespace engine {

namespace fs = std::filesystem;

namespace {
// A plain pointer without synchronisation, so set it while no other thread is saving.
FileSavedHook g_file_saved = nullptr;
}  // namespace

void set_file_saved_hook(FileSavedHook hook) { g_file_saved = hook; }

// Only builds the path and creates nothing. A variable that is set but empty counts as unset. With
// HOME=/home/u, no XDG_DATA_HOME, an empty org and app "demo", the result is
// /home/u/.local/share/demo.
fs::path default_data_dir(const std::string& org, const std::string& app) {
  fs::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    base = fs::path(home) / ".local" / "share";
  } else {
    base = fs::temp_directory_path();
  }
  return org.empty() ? base / app : base / org / app;
}

// Has no size limit, unlike read_file_limited. An empty file gives an empty string, not nullopt:
// inserting zero characters sets the fail bit on ss, while only the input stream is checked.
std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ss.str();
}

namespace {

std::atomic<FileStepHook> g_file_step_hook{nullptr};

// Runs the test hook for a step: true when the step may go on, otherwise errno is set.
bool step(FileStep s, const fs::path& target) {
  // Loaded once into a local, so a hook removed by another thread between the test and the call
  // cannot turn into a call through null.
  FileStepHook hook = g_file_step_hook.load();
  if (hook == nullptr) return true;
  if (int e = hook(s, target); e != 0) {
    errno = e;
    return false;
  }
  return true;
}

std::string errno_text(int e) { return std::strerror(e); }

// A rename changes the folder's entries, not the file's data, so it takes an fsync on the folder
// itself to make it last.
bool flush_folder(const fs::path& dir, std::string* error) {
  if (!step(FileStep::flush_folder, dir)) {
    if (error != nullptr) *error = "cannot flush the folder " + dir.string() + ": " + errno_text(errno);
    return false;
  }
  // A bare file name has an empty parent path, which stands for the current folder.
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) {
    // Saved first, because close may overwrite errno before the message is built.
    int e = errno;
    if (fd >= 0) ::close(fd);
    if (error != nullptr) *error = "cannot flush the folder " + dir.string() + ": " + errno_text(e);
    return false;
  }
  ::close(fd);
  return true;
}

// The prefix of write_file_atomic's temporary files for `path`; the process id and a number follow.
std::string temp_prefix(const fs::path& path) { return path.filename().string() + ".tmp-"; }

// write may accept fewer bytes than asked, so this goes on from where it stopped and retries when
// a signal interrupts it. Zero bytes succeed without a call, which is how empty files get through.
bool write_all(int fd, const char* p, std::size_t left) {
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

void set_file_step_hook(FileStepHook hook) { g_file_step_hook.store(hook); }

FileRead read_file_limited(const fs::path& path, std::uintmax_t max_bytes) {
  FileRead r;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Only ENOENT counts as missing, so a caller can tell a file that was never there from one it
    // may not open.
    r.status = errno == ENOENT ? FileRead::missing : FileRead::unreadable;
    r.error = errno_text(errno);
    return r;
  }
  struct stat st{};
  // Checks the opened descriptor, not the path, so the file measured is the file read even if the
  // path is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    r.status = FileRead::unreadable;
    r.error = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a plain file";
    ::close(fd);
    return r;
  }
  r.size = static_cast<std::uintmax_t>(st.st_size);
  // A file of exactly max_bytes is still accepted.
  if (r.size > max_bytes) {
    r.status = FileRead::too_large;
    ::close(fd);
    return r;
  }
  r.bytes.reserve(static_cast<std::size_t>(r.size));
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      r.status = FileRead::unreadable;
      r.error = errno_text(errno);
      r.bytes.clear();
      ::close(fd);
      return r;
    }
    if (n == 0) break;
    r.bytes.append(buf, static_cast<std::size_t>(n));
    // It grew since it was measured: stop at the limit all the same.
    if (r.bytes.size() > max_bytes) {
      r.status = FileRead::too_large;
      // Here the size is what has been read so far, at most one 16384-byte buffer past the limit.
      r.size = r.bytes.size();
      r.bytes.clear();
      ::close(fd);
      return r;
    }
  }
  ::close(fd);
  r.status = FileRead::ok;
  // The count actually read, which can differ from the fstat size if the file changed in between.
  r.size = r.bytes.size();
  return r;
}

std::vector<FileWriteResult> write_files_atomic(const std::vector<FileWrite>& files, bool flush) {
  std::vector<FileWriteResult> out(files.size());
  struct Pending {
    fs::path tmp;
    int fd = -1;
  };
  std::vector<Pending> pending(files.size());
  // Leaves entry i with no open descriptor and no temporary file. The later passes skip it because
  // ok is false.
  auto fail = [&](std::size_t i, const std::string& what, int e) {
    out[i].ok = false;
    out[i].error = what + ": " + errno_text(e);
    if (pending[i].fd >= 0) ::close(pending[i].fd);
    pending[i].fd = -1;
    if (!pending[i].tmp.empty()) ::unlink(pending[i].tmp.c_str());
    pending[i].tmp.clear();
  };
  // A name no other writer uses: this process's id and a number of its own.
  static std::atomic<unsigned> serial{0};
  std::random_device rd;
  std::vector<fs::path> folders;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const fs::path& path = files[i].path;
    const std::string& bytes = files[i].bytes;
    out[i].ok = true;
    const fs::path dir = path.parent_path();
    std::error_code ec;
    // The error code is not looked at: if the folder is still missing, the open below fails and
    // that is what gets reported.
    if (!dir.empty()) fs::create_directories(dir, ec);
    // Each folder is listed once, so many files in one folder cost a single folder flush at the
    // end.
    if (std::find(folders.begin(), folders.end(), dir) == folders.end()) folders.push_back(dir);
    Pending& p = pending[i];
    for (int attempt = 0; attempt < 16 && p.fd < 0; ++attempt) {
      char suffix[64];
      // For "save.dat", process 1234, serial 7 and random bits 0x00ab the name becomes
      // "save.dat.tmp-1234-700ab". remove_stale_temp_files relies on the process id standing
      // between the prefix and the next dash, so change both together.
      std::snprintf(suffix, sizeof suffix, "%ld-%u%04x", static_cast<long>(::getpid()), serial.fetch_add(1),
                    rd() & 0xffffu);
      fs::path tmp = dir / (temp_prefix(path) + suffix);
      if (!step(FileStep::create, path)) break;
      // O_EXCL refuses a name that already exists; that case alone is retried, up to 16 times. The
      // rename carries the 0600 mode over to the final file, whatever mode the old one had.
      p.fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (p.fd >= 0) p.tmp = tmp;
      else if (errno != EEXIST) break;
    }
    if (p.fd < 0) {
      fail(i, "cannot create a temporary file for " + path.string(), errno);
      continue;
    }
    // The hook's "write" step falls between the two halves, where a crash leaves a torn file.
    const std::size_t half = bytes.size() / 2;
    // Five bytes go out as two and then three. The short-circuit stops at the first part that
    // fails.
    if (!write_all(p.fd, bytes.data(), half) || !step(FileStep::write, path) ||
        !write_all(p.fd, bytes.data() + half, bytes.size() - half))
      fail(i, "cannot write " + p.tmp.string(), errno);
  }
  // Flushed one after another, so the disk's work for the first serves the rest.
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!out[i].ok) continue;
    // This must come before the rename; otherwise a power cut could leave the final name on data
    // that never reached the disk.
    if (flush && (!step(FileStep::flush, files[i].path) || ::fdatasync(pending[i].fd) != 0)) {
      fail(i, "cannot flush " + pending[i].tmp.string(), errno);
      continue;
    }
    // Ownership leaves the entry before close is called, so that fail does not close the same
    // descriptor number again.
    int fd = std::exchange(pending[i].fd, -1);
    if (::close(fd) != 0) fail(i, "cannot write " + pending[i].tmp.string(), errno);
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!out[i].ok) continue;
    // The temporary file lies in the target's own folder, so rename swaps it in as one step and
    // readers see either the old file or the new one.
    if (!step(FileStep::rename, files[i].path) || ::rename(pending[i].tmp.c_str(), files[i].path.c_str()) != 0)
      fail(i, "cannot replace " + files[i].path.string(), errno);
    else if (g_file_saved != nullptr)
      g_file_saved(files[i].path);
  }
  // Without this a power cut could still bring the old files back. The new ones are in place
  // either way, so a failure here is a warning, not a failed write.
  for (const fs::path& dir : folders) {
    if (!flush) break;
    std::string warning;
    if (flush_folder(dir, &warning)) continue;
    // The warning goes to every file that was put in place in this folder; a file that failed
    // keeps its own error.
    for (std::size_t i = 0; i < files.size(); ++i)
      if (out[i].ok && files[i].path.parent_path() == dir) out[i].error = warning;
  }
  return out;
}

// Runs the batch writer with one entry, flushing included. On success without a warning *error is
// set to an empty string, so old text does not linger.
bool write_file_atomic(const fs::path& path, const std::string& bytes, std::string* error) {
  FileWriteResult r = write_files_atomic({FileWrite{path, bytes}}).front();
  if (error != nullptr) *error = r.error;
  return r.ok;
}

void remove_stale_temp_files(const std::vector<fs::path>& paths, bool once) {
  if (paths.empty()) return;
  if (once) {
    // By process id as well, so that a process forked after the first call looks again.
    static std::mutex m;
    static std::set<std::pair<long, fs::path>> done;
    std::lock_guard<std::mutex> hold(m);
    // The first path stands for the whole list: a later call starting with the same path returns
    // here even if the rest differs.
    if (!done.emplace(static_cast<long>(::getpid()), paths.front()).second) return;
  }
  std::vector<std::string> prefixes;
  for (const fs::path& p : paths) prefixes.push_back(temp_prefix(p));
  std::error_code ec;
  // Only the first path's folder is searched, so all paths must share it.
  fs::path dir = paths.front().parent_path();
  for (const auto& e : fs::directory_iterator(dir.empty() ? fs::path(".") : dir, ec)) {
    std::string name = e.path().filename().string();
    for (const std::string& prefix : prefixes) {
      // The name must go on after the prefix, or there is no process id to read.
      if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
      std::size_t dash = name.find('-', prefix.size());
      long pid = 0;
      auto [end, err] = std::from_chars(name.data() + prefix.size(), name.data() + name.size(), pid);
      // The number must end exactly at the dash: "1234-700ab" gives 1234, while "12x-1" is
      // skipped. Zero and negative values must not reach kill, which takes them to mean groups of
      // processes.
      if (dash == std::string::npos || err != std::errc() || end != name.data() + dash || pid <= 0) continue;
      // Only a writer that is gone leaves its file behind for good.
      if (pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
        // Signal 0 delivers nothing and only tests whether the process exists. A process of
        // another user gives EPERM instead of ESRCH, so its file stays. A failed removal is
        // ignored.
        std::error_code rm;
        fs::remove(e.path(), rm);
      }
    }
  }
}

std::optional<fs::path> keep_aside(const fs::path& data_dir, const std::vector<fs::path>& files, std::string* error) {
  auto fail = [&](const std::string& what) -> std::optional<fs::path> {
    if (error != nullptr) *error = what;
    return std::nullopt;
  };
  std::error_code ec;
  const fs::path root = data_dir / "kept-aside";
  fs::create_directories(root, ec);
  if (ec) return fail("cannot create " + root.string() + ": " + ec.message());
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  fs::path folder;
  // Plain mkdir reports an existing folder as EEXIST, so a folder from an earlier call is not
  // reused. A second call within the same second gets the stamp with "-2" added.
  for (int n = 1;; ++n) {
    folder = root / (n == 1 ? std::string(stamp) : std::string(stamp) + "-" + std::to_string(n));
    if (::mkdir(folder.c_str(), 0700) == 0) break;
    if (errno != EEXIST || n > 1000) return fail("cannot create " + folder.string() + ": " + errno_text(errno));
  }
  for (const fs::path& f : files) {
    // symlink_status does not follow links, so a link whose target is gone is still moved.
    if (!fs::exists(fs::symlink_status(f, ec))) continue;
    // The files need distinct names, even when they come from different folders, because rename
    // replaces an existing target.
    fs::path to = folder / f.filename();
    if (!step(FileStep::move_aside, f) || ::rename(f.c_str(), to.c_str()) != 0)
      return fail("cannot move " + f.string() + " to " + to.string() + ": " + errno_text(errno));
    if (g_file_saved != nullptr) g_file_saved(to);
  }
  std::string flush_error;
  // Unlike in write_files_atomic, a failed folder flush counts as an error here, although the
  // files have been moved by then.
  if (!flush_folder(folder, &flush_error) || !flush_folder(data_dir, &flush_error)) return fail(flush_error);
  return folder;
}

// The limit covers the kept text only; the note with the full size comes on top. With a limit of
// 4, "abc" followed by a two-byte character has a continuation byte at index 4, so the cut moves
// back to 3.
std::string cut_for_log(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return std::string(text);
  // Cut on a character boundary, so the line stays UTF-8 where the text was.
  std::size_t n = max_bytes;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xc0) == 0x80) --n;
  return std::string(text.substr(0, n)) + "... (" + std::to_string(text.size()) + " bytes in all)";
}

// --- the folder lock -------------------------------------------------------------------------

FolderLock::FolderLock(FolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), holder_(std::move(other.holder_)), error_(std::move(other.error_)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  // Without this check, self-assignment would close the descriptor and lose the lock.
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
    holder_ = std::move(other.holder_);
    error_ = std::move(other.error_);
  }
  return *this;
}

FolderLock::~FolderLock() { release(); }

// Closing the descriptor drops the lock. Calling it again does nothing, since fd_ is then -1.
void FolderLock::release() {
  // The file stays: removing it would let a third process lock a new file while a second still
  // waits on the old one.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

FolderLock FolderLock::take(const fs::path& dir, const std::string& holder, double wait_seconds) {
  FolderLock lock;
  const fs::path file = dir / k_folder_lock_file;
  // The folder must already exist. flock belongs to this open file, so a second take in the same
  // process also finds the folder locked. O_CLOEXEC keeps programs started through exec from
  // inheriting the lock.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    lock.error_ = "cannot open " + file.string() + ": " + errno_text(errno);
    return lock;
  }
  // A negative wait counts as zero, and the lock is tried at least once either way.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::max(wait_seconds, 0.0));
  for (;;) {
    // Asks without blocking, since a blocking flock could sleep past the deadline.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      lock.error_ = "cannot lock " + file.string() + ": " + errno_text(errno);
      ::close(fd);
      return lock;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      auto text = read_file_limited(file, 4096);
      // The first line is the holder's text. It can be empty when the holder has the lock but has
      // not written its name yet, hence the general wording below.
      std::string who = text.status == FileRead::ok ? text.bytes.substr(0, text.bytes.find('\n')) : "";
      lock.holder_ = who.empty() ? "another brinewake" : who;
      ::close(fd);
      return lock;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Who holds it, for whoever finds it taken.
  std::string who = holder + " (pid " + std::to_string(::getpid()) + ")\n";
  // Truncated first so that a shorter name leaves no tail of a longer one. The lock is already
  // held, so failing to write the name is ignored.
  if (::ftruncate(fd, 0) == 0) (void)(::pwrite(fd, who.data(), who.size(), 0) >= 0);
  lock.fd_ = fd;
  lock.holder_ = holder;
  return lock;
}

namespace {

// FNV-1a, run twice with different offsets for 128 bits of spread. Not for secrets: it only keeps
// the raw machine id out of the game's files.
std::string hash_hex(const std::string& text) {
  auto fnv = [&](std::uint64_t h) {
    for (unsigned char c : text) {
      h ^= c;
      h *= 1099511628211ull;
    }
    return h;
  };
  // Two 64-bit hashes of 16 hex digits each, plus the terminating zero.
  char out[33];
  std::snprintf(out, sizeof out, "%016llx%016llx", static_cast<unsigned long long>(fnv(14695981039346656037ull)),
                static_cast<unsigned long long>(fnv(0x9e3779b97f4a7c15ull)));
  return out;
}

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

}  // namespace

// Tries the system's ids first, then the kept file, then makes a new one. Each way gives 32
// characters.
std::string device_identifier(const fs::path& data_dir, bool keep) {
  for (const char* source : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    if (auto id = read_file(source)) {
      std::string t = trimmed(*id);
      if (!t.empty()) return hash_hex("brinewake-device:" + t);
    }
  }
  fs::path kept = data_dir / "device_id";
  if (auto id = read_file(kept)) {
    std::string t = trimmed(*id);
    // Only the length is checked; a kept id that is empty or cut short is passed over and a new
    // one made.
    if (t.size() == 32) return t;
  }
  std::random_device rd;
  std::ostringstream ss;
  // Four values of eight hex digits make the 32 characters that the length check above expects on
  // the next run.
  for (int i = 0; i < 4; ++i) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", rd());
    ss << buf;
  }
  std::string fresh = ss.str();
  // The result is ignored: if the id cannot be stored, it still serves this run.
  if (keep) write_file_atomic(kept, fresh + "\n");
  return fresh;
}

}  // namespace engine
