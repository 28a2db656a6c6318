// Vaultrix: the secured preferences store. A class-wide key -> value table kept in one file that
// is enciphered and carries a signature over its own contents, with five backup copies beside it.
// Loading falls back through the backups when a file is missing, unreadable or tampered with, and
// finally to an empty table. The key is bound to this device: it mixes the secret the boot scene
// hands over, the device's identifier and a salt (see store_settings.h), so a file copied to
// another device does not open there.
//
// File: the table as one JSON object, in UTF-8, enciphered with AES-256-CBC (PKCS#7) under a key
// and initialisation vector made from the key text; no header. The entry "vaultrix-signature"
// holds the SHA-1 of the key text, each other key and its value's text in culture-aware key
// order, and the key text again.
//
// Main thread only. Values change in memory with SetInt; Save writes all six files.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/ref.h"
#include "engine/crypto/crypto.h"

namespace engine {
class Object;
}

class Vaultrix {
 public:
  // A parsed JSON node kept just as the reader produced it.
  using Node = nlohmann::json;
  using Element = std::variant<int, double, std::string, bool, Node>;
  using List = std::vector<Element>;
  // The game stores only integers; the other kinds can only come from a file.
  using Value = std::variant<int, double, std::string, bool, List, Node>;
  using Table = std::map<std::string, Value>;
  using Bytes = engine::crypto::Bytes;

  static constexpr const char* k_signature_key = "vaultrix-signature";
  static constexpr int k_backups = 5;

  // Present once the store has been set up: a hidden object that survives scene loads and saves
  // the table once more when the program ends.
  static engine::Ref<engine::Object> instance;
  // Absent until the first load.
  static std::optional<Table> data;
  // The data folder + "/Vaultrix.json"; the backups add ".1" to ".5".
  static std::string filename;
  // 40 lowercase hexadecimal digits, or empty when no secret was given.
  static std::string s_that_key;
  // Fills the key and initialisation vector past the end of the key text.
  static std::uint8_t filler;
  // The file the table came from; empty when it started empty.
  static std::string source;
  // The files the last load found but could not use (unreadable, damaged, too large, another
  // key's). The next save moves them into kept-aside/ before it writes, so none is lost.
  static std::vector<std::string> refused;

  // What the last Save did.
  struct SaveReport {
    bool main = false;               // the main file holds the new table
    std::vector<int> backups;        // the backups (1..5) that hold it too
    std::vector<std::string> failed; // one line for each copy that could not be written
    std::string kept_aside;          // the folder unreadable files were moved to, if any
  };
  static SaveReport last_save;

  // Derives the key text, sets the store up and loads the table from disk; every call reloads
  // and replaces the table in memory.
  static void SetSecretKey(const std::string& key);
  static bool HasKey(const std::string& key);
  static int GetInt(const std::string& key, int defaultValue);
  // Memory only; callers Save at once.
  static void SetInt(const std::string& key, int newValue);
  // Signs the table and writes the main file, then each backup, every one whole under a
  // temporary name and renamed into place, so a crash never leaves a copy half-written. Files
  // the last load refused are kept aside first. True once the main file holds the new table,
  // even when a backup failed (each failure is logged; last_save says which copies hold it).
  // False, with a logged line, when nothing new was stored; the table in memory is kept either way.
  static bool Save();
  // Loads from the file of that version (0: the main file, 1..5: backups), falling back to the
  // next. Changes nothing on disk. A file larger than engine::k_max_stored_file_bytes counts as
  // damaged without being read.
  static void Load(int version);
  static void initInstance(bool check);
  static std::string signHashtable();
  static bool isHashtableSigned();

  static Bytes EncryptString(const std::string& text);
  static std::optional<std::string> DecryptString(const Bytes& bytes, std::string* error = nullptr);
  static Bytes EncryptStringToBytes(const std::string& plainText, const Bytes& Key, const Bytes& IV);
  static std::optional<std::string> DecryptStringFromBytes(const Bytes& cipherText, const Bytes& Key,
                                                           const Bytes& IV, std::string* error = nullptr);
  static Bytes GetRijKey(const std::string& key, int size);
  // UTF-16 little-endian code units, two bytes per character.
  static Bytes GetBytes(const std::string& text);
  static List JsonDataToArrayList(const Node& array);
  // "[" + the elements' text forms joined by ", " + "]".
  static std::string ToStringArray(const List& list);

  // The secret the game hands to SetSecretKey: built in, or as configured (store_settings.h).
  static std::string ConfiguredSecret();
  // The file of a version: filename, or filename + "." + version.
  static std::string PathOf(int version);
  // One candidate's bytes as read from `path`: decipher, parse, copy into the table and check the
  // signature, logging why a candidate is refused. True when the table was accepted.
  static bool LoadCandidate(const std::string& bytes, const std::string& path);
  // A value's text form as it enters the signature.
  static std::string TextOf(const Value& v);
  static std::string TextOf(const Element& e);
  // The name of a value's kind: "int", "double", "text", "bool", "list", or for a parsed node its
  // JSON kind ("object", "array", "number", "null").
  static const char* KindOf(const Value& v);
  // A value as the JSON node it is written as.
  static Node ToNode(const Value& v);
  // The table as the JSON text of the file.
  static std::string ToJson(const Table& table);
  // Drops the instance and the table without saving, for tools that only read.
  static void Forget();
};
