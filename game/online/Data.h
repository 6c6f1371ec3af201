#pragma once
// The player-data store: text values straight to the device preferences, and a parameter list
// of integers and floats written to the device as one compressed value under "Data" on Save.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/core/Scene.h"

class Data : public engine::Component {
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

  static inline bool init = false;
  static inline Data* _instance = nullptr;

  std::vector<StringClass> Params;
  int index = -1;

  static Data* instance();
  static void ResetStatics() {
    init = false;
    _instance = nullptr;
  }

  static void SetString(const std::string& _key, const std::string& _Value);
  static std::string GetString(const std::string& _key, const std::string& _DefaultValue);
  void SetInt(const std::string& _key, int _Value);
  void SetFloat(const std::string& _key, float _Value);
  int GetInt(const std::string& _key, int _DefaultValue);
  float GetFloat(const std::string& _key, float _DefaultValue);
  int Find(const std::string& _key);
  // gem: the player's gem count, recorded beside the list (the caller knows the currencies).
  void Save(int gem);
  void LoadLocal(bool _LoadScene);
  void LoadGameData(const std::string& _data);
  void LoadTest() { LoadGameData(kDefaultText); }

  // The parameter list as the JSON array that is compressed into "saveData".
  std::string ParamsJson() const;

protected:
  void OnEnable() override;
  void Start() override;
  void OnDestroy() override {
    if (_instance == this) _instance = nullptr;
  }

private:
  bool LoadFromText(const std::string& text);
};
