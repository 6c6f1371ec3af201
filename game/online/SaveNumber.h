#pragma once
// A float kept in the player-data parameter list under name + "_Value".
#include <string>

namespace Korvel::Tool::Number {

class SaveNumber {
public:
  std::string name;
  float defaultValue = 0;

  void Init(const std::string& _name);
  float value() const { return _value; }
  void setValue(float v);
  int GetInt() const { return static_cast<int>(_value); }

private:
  float _value = 0;
};

}  // namespace Korvel::Tool::Number
