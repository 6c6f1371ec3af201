#include "game/online/SaveNumber.h"

#include "game/online/Data.h"

namespace Korvel::Tool::Number {

void SaveNumber::Init(const std::string& _name) {
  name = _name;
  auto* d = Data::instance();
  _value = d ? d->GetFloat(name + "_Value", defaultValue) : defaultValue;
}

void SaveNumber::setValue(float v) {
  _value = v;
  if (auto* d = Data::instance()) d->SetFloat(name + "_Value", v);
}

}  // namespace Korvel::Tool::Number
