/*
 * Reads one key of a host descriptor into storage the caller supplies, after checking that the key
 * exists, that its host type maps to a known kind and that this kind matches the output the caller
 * described. kindOfType folds pairs of host types into one kind. needsSecondOutput names the kinds
 * that fill two outputs. readText checks the caller's buffer size before any text is fetched. Only
 * after all checks does the switch cast the untyped outputs and call the matching getter.
 */
#include "descriptor_value.h"

#include <optional>

#include "suite_table.h"

namespace com::Mirrowdale::Quorvelle {

namespace {

using Kind = DescriptorOut::Kind;

// Plain and global objects, aliases and paths, and plain and global classes each share one kind;
// GetDescriptorValue still uses the raw type to choose the global or plain getter. Any other type
// yields nothing, which is reported as not implemented.
std::optional<Kind> kindOfType(HostTypeID type) {
  switch (type) {
    case HOST_TYPE_INTEGER: return Kind::Integer;
    case HOST_TYPE_FLOAT: return Kind::Float;
    case HOST_TYPE_UNIT_FLOAT: return Kind::UnitFloat;
    case HOST_TYPE_TEXT: return Kind::Text;
    case HOST_TYPE_BOOLEAN: return Kind::Boolean;
    case HOST_TYPE_OBJECT:
    case HOST_TYPE_GLOBAL_OBJECT: return Kind::Object;
    case HOST_TYPE_ENUMERATED: return Kind::Enumerated;
    case HOST_TYPE_ALIAS:
    case HOST_TYPE_PATH: return Kind::Alias;
    case HOST_TYPE_LIST: return Kind::List;
    case HOST_TYPE_REFERENCE: return Kind::Reference;
    case HOST_TYPE_CLASS:
    case HOST_TYPE_GLOBAL_CLASS: return Kind::Class;
    default: return std::nullopt;
  }
}

// These four kinds write a second value: the unit, the text length, the class code or the
// enumeration type.
bool needsSecondOutput(Kind kind) {
  return kind == Kind::UnitFloat || kind == Kind::Text || kind == Kind::Object ||
         kind == Kind::Enumerated;
}

HostErr readText(const HostDescriptorSuite& suite, HostDescriptor descriptor, HostKeyID key,
                 char* buffer, uint32_t* bufferSize) {
  uint32_t length = 0;
  if (HostErr err = suite.getStringLength(descriptor, key, &length)) return err;
  // The buffer must hold the text and its NUL; anything longer is refused untouched.
  if (*bufferSize == 0 || length > *bufferSize - 1) return HOST_ERR_PARAM;
  if (HostErr err = suite.getString(descriptor, key, buffer, length + 1)) return err;
  *bufferSize = length;
  return 0;
}

}  // namespace

HostErr GetDescriptorValue(HostDescriptor descriptor, HostKeyID key, const DescriptorOut& out) {
  if (!out.out()) return HOST_ERR_PARAM;
  const HostDescriptorSuite& suite = descriptorSuite();

  HostBool has = HOST_FALSE;
  if (HostErr err = suite.hasKey(descriptor, key, &has)) return err;
  // An absent key returns 0 before its type is looked at, so the outputs keep whatever the caller
  // put there.
  if (!has) return 0;

  HostTypeID type = 0;
  if (HostErr err = suite.getType(descriptor, key, &type)) return err;
  const std::optional<Kind> kind = kindOfType(type);
  if (!kind) return HOST_ERR_NOT_IMPLEMENTED;
  // The kind check comes before any write, so a mismatch leaves every output untouched.
  if (*kind != out.kind()) return HOST_ERR_WRONG_TYPE;
  if (needsSecondOutput(*kind) && !out.out2()) return HOST_ERR_PARAM;

  void* o = out.out();
  void* o2 = out.out2();
  switch (*kind) {
    case Kind::Integer: return suite.getInteger(descriptor, key, static_cast<int32_t*>(o));
    case Kind::Float: return suite.getFloat(descriptor, key, static_cast<double*>(o));
    case Kind::UnitFloat:
      return suite.getUnitFloat(descriptor, key, static_cast<HostUnitID*>(o2),
                                static_cast<double*>(o));
    case Kind::Text:
      return readText(suite, descriptor, key, static_cast<char*>(o), static_cast<uint32_t*>(o2));
    case Kind::Boolean: {
      HostBool value = HOST_FALSE;
      if (HostErr err = suite.getBoolean(descriptor, key, &value)) return err;
      *static_cast<bool*>(o) = (value & 0xFF) != 0;
      return 0;
    }
    case Kind::Object: {
      auto* classCode = static_cast<HostClassID*>(o2);
      auto* value = static_cast<HostDescriptor*>(o);
      return type == HOST_TYPE_GLOBAL_OBJECT
                 ? suite.getGlobalObject(descriptor, key, classCode, value)
                 : suite.getObject(descriptor, key, classCode, value);
    }
    case Kind::Enumerated:
      return suite.getEnumerated(descriptor, key, static_cast<HostEnumID*>(o2),
                                 static_cast<HostEnumID*>(o));
    case Kind::Alias: return suite.getAlias(descriptor, key, static_cast<HostHandle*>(o));
    case Kind::List: return suite.getList(descriptor, key, static_cast<HostList*>(o));
    case Kind::Reference:
      return suite.getReference(descriptor, key, static_cast<HostReference*>(o));
    case Kind::Class:
      return type == HOST_TYPE_GLOBAL_CLASS
                 ? suite.getGlobalClass(descriptor, key, static_cast<HostClassID*>(o))
                 : suite.getClass(descriptor, key, static_cast<HostClassID*>(o));
    // kindOfType never yields Descriptor, so a Descriptor output is already refused as the wrong
    // type at the kind check; this case only completes the switch.
    case Kind::Descriptor: break;
  }
  return HOST_ERR_NOT_IMPLEMENTED;
}

}  // namespace com::Mirrowdale::Quorvelle
