#pragma once
// The parameter list: integers and floats as texts, in insertion order, kept on the device as one
// compressed value under "Data". PlayerData owns it and writes it at the end of any frame that
// changed it (and at quit and on focus loss); Save writes it at once.
#include <string>
#include <vector>

class PlayerData;

class Data {
public:
  struct StringClass {
    std::string key;
    std::string value;
  };
  struct DataServer {
    int score = 0;
    int gem = 1000;
    std::string saveData;
  };

  static constexpr const char* kDefaultText = R"({"score":0,"gem":1000,"saveData":""})";
  // Longest parameter list text read back (the compressed form states its length first).
  static constexpr size_t kMaxListText = 4u << 20;

  explicit Data(PlayerData& owner) : owner_(owner) {}

  std::vector<StringClass> Params;
  int index = -1;

  // The list of the running game's player data; null when no game runs.
  static Data* instance();

  void SetInt(const std::string& _key, int _Value);
  void SetFloat(const std::string& _key, float _Value);
  // The default when the key is absent; a text that is not a number is kept aside (logged) and
  // also gives the default.
  int GetInt(const std::string& _key, int _DefaultValue);
  float GetFloat(const std::string& _key, float _DefaultValue);
  int Find(const std::string& _key);
  // Writes "Data" with the gem count given (the "gem" member; "score" stays 0).
  void Save(int gem);
  // With the gem count of the player data's source (what the game's own saves do).
  void Save();
  void LoadLocal(bool _LoadScene);
  void LoadGameData(const std::string& _data);
  void LoadTest() { LoadGameData(kDefaultText); }

  // The parameter list as the JSON array that is compressed into "saveData".
  std::string ParamsJson() const;
  // Changed since the last Save.
  bool dirty() const { return dirty_; }

private:
  bool LoadFromText(const std::string& text);
  void KeepUnreadable(const std::string& what, const std::string& text);
  PlayerData& owner_;
  bool dirty_ = false;
};
