// The values behind the opaque descriptor, list and reference objects handed to plug-ins.
// Nested values are immutable once stored (a put stores a copy), so copies share them safely.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hostsdk/types.h"

namespace easel {

struct Value;

struct DescriptorData {
  std::vector<std::pair<uint32_t, Value>> items;
  const Value* find(uint32_t key) const;
  Value* find(uint32_t key);
  // Replaces the value under key in place, or appends it.
  void put(uint32_t key, Value value);
  bool erase(uint32_t key);
};

struct ListData {
  std::vector<Value> items;
};

struct ReferencePart {
  uint32_t desiredClass = 0;
  uint32_t form = 0;
  uint32_t key = 0;        // property form
  uint32_t enumType = 0;   // enumerated form
  uint32_t enumValue = 0;
  uint32_t number = 0;     // identifier or index form
  std::string name;        // name form
};

struct ReferenceData {
  std::vector<ReferencePart> parts;  // in the order put
};

struct Value {
  uint32_t type = 0;
  int32_t integer = 0;
  double number = 0.0;
  uint32_t unit = 0;
  bool boolean = false;
  std::string text;                       // TEXT, or the POSIX path of 'Pth '
  uint32_t classId = 0;                   // Objc, GlbO, type, GlbC
  uint32_t enumType = 0, enumValue = 0;   // enum
  std::vector<uint8_t> bytes;             // 'alis': the alias record
  std::shared_ptr<const DescriptorData> object;
  std::shared_ptr<const ListData> list;
  std::shared_ptr<const ReferenceData> reference;
};

// Heap objects behind the C handles. Each carries a tag so a stray pointer is refused
// rather than followed.
enum class ObjectKind : uint32_t { Descriptor = 0x44455343, List = 0x4C495354, Reference = 0x52454646, Handle = 0x484E444C };

}  // namespace easel

struct HostDescriptorObject {
  easel::DescriptorData data;
};
struct HostListObject {
  easel::ListData data;
};
struct HostReferenceObject {
  easel::ReferenceData data;
};
struct HostHandleObject {
  std::vector<char> bytes;
  bool locked = false;
};
