#pragma once
// The one-object JSON summary a batch run or merge writes to standard output
// with --json, for scripts: keys in the order added, strings escaped, whole
// numbers exact, and numbers that a double cannot hold exactly (totals,
// seeds) given as strings.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class JsonObject {
 public:
  JsonObject& Add(std::string_view key, std::string_view text);
  JsonObject& Add(std::string_view key, const char* text) { return Add(key, std::string_view(text)); }
  JsonObject& Add(std::string_view key, int64_t value);
  JsonObject& Add(std::string_view key, int value) { return Add(key, int64_t{value}); }
  JsonObject& Add(std::string_view key, double value);
  JsonObject& Add(std::string_view key, bool value);
  // A value already in JSON: an object's or an array's Text().
  JsonObject& AddJson(std::string_view key, std::string json);
  std::string Text() const { return "{" + body_ + "}"; }

 private:
  void Key(std::string_view key);
  std::string body_;
};

// "[a,b,...]" of JSON values, and a list of strings as one.
std::string JsonArray(const std::vector<std::string>& values);
std::string JsonStrings(const std::vector<std::string>& texts);
std::string JsonString(std::string_view text);

}  // namespace rt
