/*
 * Moves a static preferences table between memory and disk. SetSecretKey comes first: it derives
 * the key text, creates the world object that owns the final save, and calls Load, which passes
 * each file it can read to LoadCandidate until one is accepted. Reads and SetInt then work on the
 * table in memory, and Save signs it, turns it into JSON, enciphers it and writes the copies.
 * Signing and checking share signHashtable and TextOf, so a value must give the same text before
 * saving and after loading. Load fills the refused list, and Save empties it before it writes.
 */
#include "game/shell/secured_store.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <mutex>

#include "engine/core/behaviour.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/world.h"
#include "engine/text/collate.h"
#include "engine/text/encoding.h"
#include "engine/text/format.h"
#include "game/shell/store_settings.h"

engine::Ref<engine::Object> Vaultrix::instance;
std::optional<Vaultrix::Table> Vaultrix::data;
std::string Vaultrix::filename;
std::string Vaultrix::s_that_key;
std::uint8_t Vaultrix::filler = built_in_store_settings().filler;
std::string Vaultrix::source;
std::vector<std::string> Vaultrix::refused;
Vaultrix::SaveReport Vaultrix::last_save;

namespace {

namespace fs = std::filesystem;

// Deeper JSON than the game could ever write is refused before parsing, so a crafted file cannot
// exhaust the stack when the table is signed or written.
constexpr int k_max_depth = 64;

// The store's instance: at program end (or whenever its object goes) it saves once more.
class VaultrixInstance final : public engine::Behaviour {
 public:
  // Only the registered object saves; one left over from another world, or released by Forget,
  // returns at once. Save has to run before Forget, which drops the table, and the test for a
  // table avoids the error that initInstance logs without one.
  void on_destroy() override {
    if (Vaultrix::instance.get() != &object()) return;
    if (Vaultrix::data) Vaultrix::Save();
    Vaultrix::Forget();
  }
};

// Counts open brackets outside string literals, so a "[" inside a value adds nothing, and an
// escaped quote does not end its string. Depth 64 passes and the 65th open bracket is refused.
// Unbalanced brackets are left for the parser to report.
bool nested_too_deeply(const std::string& text) {
  int depth = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > k_max_depth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// The unsigned case is tested first because nlohmann stores a parsed non-negative integer as
// unsigned yet also reports it as an integer; a huge one read as int64 could wrap to a small
// negative number. 2147483647 is returned, 2147483648 gives nothing.
std::optional<int> as_int32(const Vaultrix::Node& n) {
  if (n.is_number_unsigned()) {
    auto u = n.get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(u);
    return std::nullopt;
  }
  if (n.is_number_integer()) {
    auto i = n.get<std::int64_t>();
    if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) return static_cast<int>(i);
  }
  return std::nullopt;
}

// Compact output. The replace handler substitutes invalid UTF-8 in a string, where the default
// handler would throw and abort the save.
std::string dump(const Vaultrix::Node& n) { return n.dump(-1, ' ', false, Vaultrix::Node::error_handler_t::replace); }

Vaultrix::Node to_node(const Vaultrix::Element& e) {
  return std::visit([](const auto& v) { return Vaultrix::Node(v); }, e);
}

}  // namespace

Vaultrix::Node Vaultrix::ToNode(const Value& v) {
  if (const auto* list = std::get_if<Vaultrix::List>(&v)) {
    Vaultrix::Node a = Vaultrix::Node::array();
    for (const auto& e : *list) a.push_back(to_node(e));
    return a;
  }
  return std::visit(
      [](const auto& x) -> Vaultrix::Node {
        // Lists have returned above; this branch exists because the visitor must compile for every
        // alternative of the variant.
        if constexpr (std::is_same_v<std::decay_t<decltype(x)>, Vaultrix::List>) return {};
        else return Vaultrix::Node(x);
      },
      v);
}

// --- set-up --------------------------------------------------------------------------------

std::string Vaultrix::ConfiguredSecret() {
  engine::World* w = engine::World::current();
  // Without a world there is no data folder to read settings from, so the built-in secret stands
  // in.
  return w != nullptr ? read_store_settings(w->data_dir(), nullptr).secret : built_in_store_settings().secret;
}

void Vaultrix::SetSecretKey(const std::string& key) {
  engine::World* w = engine::World::current();
  StoreSettings settings = w != nullptr ? read_store_settings(w->data_dir(), &w->log()) : built_in_store_settings();
  filler = settings.filler;
  if (key.empty()) {
    s_that_key.clear();
  } else {
    // A device identifier from the settings takes precedence over the world's own. A change to the
    // secret, the identifier or the salt changes the key text, and files written under the old one
    // are then refused.
    std::string device = !settings.device_id.empty() ? settings.device_id : (w != nullptr ? w->device_id() : "");
    s_that_key = engine::crypto::sha1_hex(engine::text::ascii_bytes(key + device + settings.salt));
  }
  // The filler and key text must be set by now, because Load deciphers with them, and initInstance
  // must come before Load because it sets the filename. Passing true skips the missing-table
  // error, as a first call has no table yet.
  initInstance(true);
  Load(0);
}

void Vaultrix::initInstance(bool check) {
  // Without a table there is nothing to read or write; every such access says so.
  if (!check && !data) engine::log_error("You must call SetKey() before !");
  engine::World* w = engine::World::current();
  if (w == nullptr) return;
  // An instance left in another world (tests and tools make several) is not this run's.
  if (engine::Object* o = instance.get(); o != nullptr && &o->world() == w) return;
  // A new object also means a new filename, taken from the current world's data folder; the table
  // in memory is not touched here.
  engine::Object& o = w->create_object("Vaultrix");
  o.set_survives_load(true);
  o.add<VaultrixInstance>();
  instance = engine::Ref<engine::Object>(&o);
  filename = (w->data_dir() / "Vaultrix.json").string();
}

void Vaultrix::Forget() {
  // With the reference empty, the object's on_destroy no longer recognises itself as the instance,
  // so it will not save later. The key text, filler and filename stay as they are.
  instance.reset();
  data.reset();
  source.clear();
  refused.clear();
  last_save = {};
}

// --- the table -----------------------------------------------------------------------------

bool Vaultrix::HasKey(const std::string& key) {
  initInstance(false);
  return data && data->count(key) != 0;
}

int Vaultrix::GetInt(const std::string& key, int defaultValue) {
  initInstance(false);
  if (!data) return defaultValue;
  auto it = data->find(key);
  if (it == data->end()) return defaultValue;
  if (const int* i = std::get_if<int>(&it->second)) return *i;
  // The store never writes a double; one from a file reads as its whole part when it fits.
  if (const double* d = std::get_if<double>(&it->second)) {
    // The bounds are exclusive and one beyond the int range because truncation comes afterwards:
    // 2147483647.9 still reads as 2147483647, while 2147483648.0 falls through to the error and
    // the default.
    if (*d > -2147483649.0 && *d < 2147483648.0) return static_cast<int>(std::trunc(*d));
  }
  engine::log_error("Error: " + key + " is not an int - return defaultValue, type found: " + KindOf(it->second));
  return defaultValue;
}

void Vaultrix::SetInt(const std::string& key, int newValue) {
  initInstance(false);
  // Without a table the value is dropped, so a load must have run first; a load that finds no
  // usable file still leaves an empty table to write into.
  if (!data) return;
  // A key that is not UTF-8 could not be written back as the same key, and the whole table would
  // then fail its signature on the next load.
  if (!engine::text::is_valid_utf8(key)) {
    engine::log_error("Vaultrix: a key must be UTF-8 text; the value was not set");
    return;
  }
  (*data)[key] = newValue;
}

// These forms are part of the signature: changing one, such as "True" for a bool, would make files
// that were signed with the old form fail their check.
std::string Vaultrix::TextOf(const Element& e) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, int>) return std::to_string(v);
        else if constexpr (std::is_same_v<T, double>) return engine::text::Arg(v).to_string();
        else if constexpr (std::is_same_v<T, std::string>) return v;
        else if constexpr (std::is_same_v<T, bool>) return v ? "True" : "False";
        else return dump(v);
      },
      e);
}

std::string Vaultrix::TextOf(const Value& v) {
  if (const auto* list = std::get_if<List>(&v)) return ToStringArray(*list);
  return std::visit(
      [](const auto& x) -> std::string {
        // As in ToNode, the list branch is there only to compile; the other kinds are also Element
        // kinds and share its text forms.
        if constexpr (std::is_same_v<std::decay_t<decltype(x)>, List>) return {};
        else return TextOf(Element(x));
      },
      v);
}

const char* Vaultrix::KindOf(const Value& v) {
  // The case numbers follow the order of the alternatives in Value, so reordering that variant
  // means reordering these. Index 5, the parsed node, takes the default.
  switch (v.index()) {
    case 0: return "int";
    case 1: return "double";
    case 2: return "text";
    case 3: return "bool";
    case 4: return "list";
    default: return std::get<Node>(v).type_name();
  }
}

// The list 1, true, "a" becomes "[1, True, a]", and an empty list "[]".
std::string Vaultrix::ToStringArray(const List& list) {
  std::string out = "[";
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += ", ";
    out += TextOf(list[i]);
  }
  return out + "]";
}

Vaultrix::List Vaultrix::JsonDataToArrayList(const Node& array) {
  List out;
  if (!array.is_array()) return out;
  out.reserve(array.size());
  // Every element is kept, so the list's length and order survive. An integer beyond 32 bits, a
  // null, an object or a nested array stays a raw node, and its signature text is then its compact
  // JSON.
  for (const Node& e : array) {
    if (e.is_string()) out.emplace_back(e.get<std::string>());
    else if (auto i = as_int32(e)) out.emplace_back(*i);
    else if (e.is_number_float()) out.emplace_back(e.get<double>());
    else if (e.is_boolean()) out.emplace_back(e.get<bool>());
    else out.emplace_back(e);
  }
  return out;
}

std::string Vaultrix::ToJson(const Table& table) {
  Node o = Node::object();
  for (const auto& [k, v] : table) o[k] = ToNode(v);
  return dump(o);
}

// --- signature -----------------------------------------------------------------------------

std::string Vaultrix::signHashtable() {
  std::vector<std::string> keys;
  if (data) {
    keys.reserve(data->size());
    for (const auto& [k, v] : *data) keys.push_back(k);
  }
  // The map iterates in byte order, where "B" comes before "a"; the signature needs the collated
  // order, so the keys are copied out and sorted again.
  engine::text::collate_sort(keys);
  std::string s = s_that_key;
  for (const std::string& k : keys) {
    // The signature cannot cover itself, and skipping it lets the same function serve both a table
    // about to be signed and one just loaded. With key text K, the entries a = 1 and b = 2 are
    // hashed as "Ka1b2K".
    if (k == k_signature_key) continue;
    s += k;
    s += TextOf(data->at(k));
  }
  s += s_that_key;
  return engine::crypto::sha1_hex(engine::text::ascii_bytes(s));
}

bool Vaultrix::isHashtableSigned() {
  if (!data) return false;
  auto it = data->find(k_signature_key);
  if (it == data->end()) return false;
  // A signature entry of another kind, such as a number, counts as unsigned, just like a missing
  // one.
  const auto* text = std::get_if<std::string>(&it->second);
  return text != nullptr && *text == signHashtable();
}

// --- cipher --------------------------------------------------------------------------------

Vaultrix::Bytes Vaultrix::GetBytes(const std::string& text) { return engine::text::utf16le_bytes(text); }

Vaultrix::Bytes Vaultrix::GetRijKey(const std::string& key, int size) {
  Bytes b = GetBytes(key);
  // The filler matters only when the text yields fewer bytes than asked for. The usual 40 digits
  // give 80 bytes, of which a 32-byte key takes the first 16 digits and a 16-byte vector the first
  // 8.
  Bytes out(static_cast<std::size_t>(std::max(size, 0)), filler);
  for (std::size_t i = 0; i < out.size() && i < b.size(); ++i) out[i] = b[i];
  return out;
}

Vaultrix::Bytes Vaultrix::EncryptStringToBytes(const std::string& plainText, const Bytes& Key, const Bytes& IV) {
  auto out = engine::crypto::aes256_cbc_encrypt(Key, IV, engine::crypto::bytes_of(plainText));
  return out ? std::move(*out) : Bytes{};
}

std::optional<std::string> Vaultrix::DecryptStringFromBytes(const Bytes& cipherText, const Bytes& Key,
                                                            const Bytes& IV, std::string* error) {
  // A wrong key usually shows up here as bad padding; a result that slips through still has to
  // parse and pass the signature check in LoadCandidate.
  auto out = engine::crypto::aes256_cbc_decrypt(Key, IV, cipherText, error);
  if (!out) return std::nullopt;
  return std::string(engine::crypto::text_of(*out));
}

// Key and vector are both rebuilt from the key text on each call, so DecryptString needs nothing
// stored in the file. The two functions must keep the same sizes and derivation.
Vaultrix::Bytes Vaultrix::EncryptString(const std::string& text) {
  return EncryptStringToBytes(text, GetRijKey(s_that_key, 32), GetRijKey(s_that_key, 16));
}

std::optional<std::string> Vaultrix::DecryptString(const Bytes& bytes, std::string* error) {
  return DecryptStringFromBytes(bytes, GetRijKey(s_that_key, 32), GetRijKey(s_that_key, 16), error);
}

// --- files ---------------------------------------------------------------------------------

std::string Vaultrix::PathOf(int version) {
  return version == 0 ? filename : filename + "." + std::to_string(version);
}

bool Vaultrix::Save() {
  // The game saves on its main thread; a tool that saves from several still writes one at a time.
  static std::mutex one_at_a_time;
  std::lock_guard<std::mutex> hold(one_at_a_time);
  initInstance(false);
  // Cleared before any early return, so a failed save never shows the previous one's report.
  last_save = {};
  // Before the first load there is no table: writing one now would replace the player's files.
  if (!data) return false;
  (*data)[k_signature_key] = signHashtable();
  // The signature is already in the table at this point, so it is written along with the values it
  // covers.
  const Bytes bytes = EncryptString(ToJson(*data));
  const std::string text(engine::crypto::text_of(bytes));
  const fs::path dir = fs::path(filename).parent_path();
  // Writers killed mid-save leave their temporary files; the first save of a run clears them.
  std::vector<fs::path> copies;
  for (int i = 0; i <= k_backups; ++i) copies.emplace_back(PathOf(i));
  engine::remove_stale_temp_files(copies, true);

  // What the last load could not read is moved out of the way, never written over.
  if (!refused.empty()) {
    std::vector<fs::path> files(refused.begin(), refused.end());
    std::string error;
    auto folder = engine::keep_aside(dir, files, &error);
    if (!folder) {
      engine::log_error("Vaultrix: cannot keep the unreadable preferences aside - " + error +
                        "; nothing was saved, so that they are not lost");
      // The refused list is left as it was, so the next save tries the move again before writing.
      return false;
    }
    std::string names;
    for (const auto& f : refused) names += (names.empty() ? "" : ", ") + fs::path(f).filename().string();
    engine::log_warn("Vaultrix: kept the preferences that could not be read (" + names + ") aside in " +
                     folder->string() + "; see the README to restore them");
    last_save.kept_aside = folder->string();
    // Once moved, the paths must be forgotten: the files written below take the same names, and a
    // later save would otherwise move those good copies aside.
    refused.clear();
  }

  std::string error;
  if (!engine::write_file_atomic(filename, text, &error)) {
    engine::log_error("Vaultrix: cannot save <" + filename + "> - " + error);
    return false;
  }
  // A successful write can still carry a message, which is logged as a warning and does not fail
  // the save.
  if (!error.empty()) engine::log_warn("Vaultrix: " + error);
  last_save.main = true;
  // Every backup gets the newest table, each written whole; one that fails does not stop the rest.
  // The main file is on disk for good by now; a flush for each copy of it would multiply the
  // cost of a save for a power cut in the next moments, which the main file already survives.
  std::vector<engine::FileWrite> backups;
  for (int i = 1; i <= k_backups; ++i) backups.push_back({PathOf(i), text});
  std::vector<engine::FileWriteResult> written = engine::write_files_atomic(backups, false);
  for (int i = 1; i <= k_backups; ++i) {
    // Results come in the order of the requests, which start at backup 1, so backup i is at index
    // i - 1.
    const engine::FileWriteResult& r = written[static_cast<std::size_t>(i - 1)];
    if (r.ok) {
      last_save.backups.push_back(i);
      if (!r.error.empty()) engine::log_warn("Vaultrix: " + r.error);
    } else {
      last_save.failed.push_back("cannot write the backup <" + PathOf(i) + "> - " + r.error);
      engine::log_error("Vaultrix: " + last_save.failed.back());
    }
  }
  if (!last_save.failed.empty()) {
    // If only backup 2 failed, the line names " .1 .3 .4 .5".
    std::string held;
    for (int i : last_save.backups) held += " ." + std::to_string(i);
    engine::log_warn("Vaultrix: saved <" + filename + ">, but only " +
                     (held.empty() ? std::string("no backup") : "the backups" + held) + " hold the new table too");
  }
  return true;
}

bool Vaultrix::LoadCandidate(const std::string& bytes, const std::string& path) {
  std::string error;
  auto text = DecryptString(Bytes(bytes.begin(), bytes.end()), &error);
  if (!text) {
    engine::log_warn("Dumped data is corrupted <" + path + "> - " + engine::cut_for_log(error));
    return false;
  }
  if (nested_too_deeply(*text)) {
    engine::log_warn("Dumped data is corrupted <" + path + "> - nested more than " + std::to_string(k_max_depth) +
                     " levels deep");
    return false;
  }
  Node parsed;
  try {
    parsed = Node::parse(*text);
  } catch (const Node::exception& e) {
    engine::log_warn("Dumped data is corrupted <" + path + "> - " + engine::cut_for_log(e.what()));
    return false;
  }
  // From here the previous table is gone even if this candidate is refused. Load deals with what
  // is left behind, by trying the next file or by ending with an empty table.
  data = Table{};
  if (!parsed.is_object()) {
    engine::log_warn("Dumped data is corrupted <" + path + "> contains: " + engine::cut_for_log(*text));
    return false;
  }
  // Unlike in a list, an oversized integer is left out here altogether. Objects and nulls are
  // moved in whole as nodes.
  for (auto& [key, v] : parsed.items()) {
    if (v.is_string()) (*data)[key] = v.get<std::string>();
    else if (v.is_number_integer()) {
      // An integer too large for 32 bits is not copied.
      if (auto i = as_int32(v)) (*data)[key] = *i;
    } else if (v.is_number_float()) (*data)[key] = v.get<double>();
    else if (v.is_boolean()) (*data)[key] = v.get<bool>();
    else if (v.is_array()) (*data)[key] = JsonDataToArrayList(v);
    else (*data)[key] = std::move(v);
  }
  // The check can run only after copying, because it signs the table in memory and not the file's
  // text.
  if (!isHashtableSigned()) {
    engine::log_warn("Vaultrix: Signature failed - Data is not readable: " + path);
    return false;
  }
  return true;
}

void Vaultrix::Load(int version) {
  refused.clear();
  // If the main file is damaged, .1 is missing and .2 is good, the table comes from .2 and the
  // refused list holds just the main file. A negative version starts at the main file; one above 5
  // tries nothing and gives an empty table.
  for (int v = std::max(version, 0); v <= k_backups; ++v) {
    const std::string path = PathOf(v);
    engine::FileRead file = engine::read_file_limited(path);
    if (file.status == engine::FileRead::missing) continue;  // a missing file is no news
    if (file.status == engine::FileRead::too_large) {
      engine::log_warn("Dumped data is corrupted <" + path + "> - the file is " + std::to_string(file.size) +
                       " bytes, more than a preferences file can be (" +
                       std::to_string(engine::k_max_stored_file_bytes) + "); not read");
    } else if (file.status == engine::FileRead::unreadable) {
      engine::log_warn("Dumped data is corrupted <" + path + "> - the file cannot be read (" + file.error + ")");
    } else if (LoadCandidate(file.bytes, path)) {
      source = path;
      return;
    }
    refused.push_back(path);
  }
  // Clears whatever a refused candidate left in the table. An empty table also differs from none:
  // it lets SetInt and Save work on a first run.
  data = Table{};
  source.clear();
}
