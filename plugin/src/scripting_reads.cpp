#include "scripting_reads.h"

#include <functional>

#include "suite_table.h"

namespace com::Mirrowdale::Quorvelle {

namespace {

// Frees what it holds on every way out, so a failing step never leaks a host object.
struct HeldReference {
  const HostReferenceSuite& suite;
  HostReference value = nullptr;
  ~HeldReference() {
    if (value) suite.free(value);
  }
};

struct HeldDescriptor {
  const HostDescriptorSuite* suite = nullptr;
  HostDescriptor value = nullptr;
  ~HeldDescriptor() {
    if (value && suite) suite->free(value);
  }
};

HostErr readProperty(HostKeyID key, const DescriptorOut& out,
                     const std::function<HostErr(const HostReferenceSuite&, HostReference)>& select) {
  if (!out.out()) return HOST_ERR_PARAM;
  if (key == 0 && out.kind() != DescriptorOut::Kind::Descriptor) return HOST_ERR_PARAM;
  const HostReferenceSuite& references = referenceSuite();
  const HostControlSuite& control = controlSuite();
  const HostDescriptorSuite& descriptors = descriptorSuite();

  HeldReference reference{references};
  if (HostErr err = references.make(&reference.value)) return err;
  if (key != 0) {
    if (HostErr err = references.putProperty(reference.value, HOST_CLASS_PROPERTY, key)) return err;
  }
  if (HostErr err = select(references, reference.value)) return err;

  HeldDescriptor answer{&descriptors};
  if (HostErr err = control.get(&answer.value, reference.value)) return err;
  if (key == 0) {
    *static_cast<HostDescriptor*>(out.out()) = answer.value;
    answer.value = nullptr;  // the caller owns it now
    return 0;
  }
  return GetDescriptorValue(answer.value, key, out);
}

}  // namespace

HostErr GetTargetProperty(HostClassID classCode, HostKeyID key, const DescriptorOut& out) {
  return readProperty(key, out, [classCode](const HostReferenceSuite& s, HostReference r) {
    return s.putEnumerated(r, classCode, HOST_ENUM_ORDINAL, HOST_ORDINAL_TARGET);
  });
}

HostErr GetPropertyByIdentifier(uint32_t identifier, HostClassID classCode, HostKeyID key,
                                const DescriptorOut& out) {
  return readProperty(key, out,
                      [classCode, identifier](const HostReferenceSuite& s, HostReference r) {
                        return s.putIdentifier(r, classCode, identifier);
                      });
}

}  // namespace com::Mirrowdale::Quorvelle
