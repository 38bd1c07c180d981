#include "values.h"

#include <algorithm>

namespace easel {

const Value* DescriptorData::find(uint32_t key) const {
  for (const auto& [k, v] : items)
    if (k == key) return &v;
  return nullptr;
}

Value* DescriptorData::find(uint32_t key) {
  for (auto& [k, v] : items)
    if (k == key) return &v;
  return nullptr;
}

void DescriptorData::put(uint32_t key, Value value) {
  if (Value* existing = find(key)) *existing = std::move(value);
  else items.emplace_back(key, std::move(value));
}

bool DescriptorData::erase(uint32_t key) {
  auto it = std::find_if(items.begin(), items.end(), [key](const auto& item) { return item.first == key; });
  if (it == items.end()) return false;
  items.erase(it);
  return true;
}

}  // namespace easel
