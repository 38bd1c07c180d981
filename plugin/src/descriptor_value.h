// Typed reads of one key of a host descriptor. The caller says what it expects through the
// kind of DescriptorOut it passes; a value of another type is refused before anything is
// written, so a value can never land in an output of the wrong size.
#pragma once

#include <cstdint>

#include "hostsdk/hostsdk.h"

namespace com::Mirrowdale::Quorvelle {

// Where one value goes. Make it with one of the named constructors.
class DescriptorOut {
 public:
  enum class Kind {
    Integer,     // 'long'
    Float,       // 'doub'
    UnitFloat,   // 'UntF': value and unit
    Text,        // 'TEXT'
    Boolean,     // 'bool'
    Object,      // 'Objc', 'GlbO': descriptor owned by the caller and its class
    Enumerated,  // 'enum': value and enumeration type
    Alias,       // 'alis', 'Pth ': alias record handle owned by the caller
    List,        // 'VlLs': list owned by the caller
    Reference,   // 'obj ': reference owned by the caller
    Class,       // 'type', 'GlbC'
    Descriptor,  // a whole descriptor (a property read with no key)
  };

  static DescriptorOut integer(int32_t* value) { return {Kind::Integer, value, nullptr}; }
  static DescriptorOut real(double* value) { return {Kind::Float, value, nullptr}; }
  static DescriptorOut unitFloat(double* value, HostUnitID* unit) {
    return {Kind::UnitFloat, value, unit};
  }
  // length on entry: the size of buffer in bytes, its terminating NUL included; on success:
  // the text's length without the NUL. A text that does not fit is refused with 'Parm'.
  static DescriptorOut text(char* buffer, uint32_t* length) { return {Kind::Text, buffer, length}; }
  static DescriptorOut boolean(bool* value) { return {Kind::Boolean, value, nullptr}; }
  static DescriptorOut object(HostDescriptor* value, HostClassID* classCode) {
    return {Kind::Object, value, classCode};
  }
  static DescriptorOut enumerated(HostEnumID* value, HostEnumID* type) {
    return {Kind::Enumerated, value, type};
  }
  static DescriptorOut alias(HostHandle* record) { return {Kind::Alias, record, nullptr}; }
  static DescriptorOut list(HostList* value) { return {Kind::List, value, nullptr}; }
  static DescriptorOut reference(HostReference* value) { return {Kind::Reference, value, nullptr}; }
  static DescriptorOut classCode(HostClassID* value) { return {Kind::Class, value, nullptr}; }
  static DescriptorOut descriptor(HostDescriptor* value) { return {Kind::Descriptor, value, nullptr}; }

  Kind kind() const { return kind_; }
  void* out() const { return out_; }
  void* out2() const { return out2_; }

 private:
  DescriptorOut(Kind kind, void* out, void* out2) : kind_(kind), out_(out), out2_(out2) {}
  Kind kind_;
  void* out_;
  void* out2_;
};

// Reads `key` of `descriptor` into `out`. 0 with nothing written when the key is absent;
// 'Parm' for a null output (or a null second output where the kind needs one) and for a text
// that does not fit; HOST_ERR_WRONG_TYPE when the value is not of the expected kind;
// '!IMP' for a value type this reader does not handle; the host's code otherwise.
// Throws HostFailure when the descriptor suite cannot be acquired.
HostErr GetDescriptorValue(HostDescriptor descriptor, HostKeyID key, const DescriptorOut& out);

}  // namespace com::Mirrowdale::Quorvelle
