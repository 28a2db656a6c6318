#include "engine/core/paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace engine {

namespace fs = std::filesystem;

namespace {
FileSavedHook g_file_saved = nullptr;
}  // namespace

void set_file_saved_hook(FileSavedHook hook) { g_file_saved = hook; }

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

std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ss.str();
}

bool write_file_atomic(const fs::path& path, const std::string& bytes, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error != nullptr) *error = what + ": " + std::strerror(errno);
    return false;
  };
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  fs::path tmp = path;
  tmp += ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fail("cannot create " + tmp.string());
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      ::unlink(tmp.c_str());
      return fail("cannot write " + tmp.string());
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return fail("cannot flush " + tmp.string());
  }
  ::close(fd);
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return fail("cannot replace " + path.string());
  }
  if (g_file_saved != nullptr) g_file_saved(path);
  return true;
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

std::string device_identifier(const fs::path& data_dir) {
  for (const char* source : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    if (auto id = read_file(source)) {
      std::string t = trimmed(*id);
      if (!t.empty()) return hash_hex("brinewake-device:" + t);
    }
  }
  fs::path kept = data_dir / "device_id";
  if (auto id = read_file(kept)) {
    std::string t = trimmed(*id);
    if (t.size() == 32) return t;
  }
  std::random_device rd;
  std::ostringstream ss;
  for (int i = 0; i < 4; ++i) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", rd());
    ss << buf;
  }
  std::string fresh = ss.str();
  write_file_atomic(kept, fresh + "\n");
  return fresh;
}

}  // namespace engine
