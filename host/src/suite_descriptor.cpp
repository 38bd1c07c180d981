// The descriptor suite: key -> typed value records.
#include <cstring>

#include "host_impl.h"

namespace easel {

HostDescriptor newDescriptor(Host::Impl& host, DescriptorData data, const char* context) {
  auto* object = new HostDescriptorObject{std::move(data)};
  return host.track(object, ObjectKind::Descriptor, context);
}

namespace {

// The descriptor behind a handle from a plug-in, or null when it is not one of ours.
DescriptorData* data(HostDescriptor descriptor) {
  Host::Impl* host = hostImpl();
  if (!host || !descriptor || !host->isLive(descriptor, ObjectKind::Descriptor)) return nullptr;
  return &descriptor->data;
}

HostErr put(HostDescriptor descriptor, HostKeyID key, Value value) {
  DescriptorData* d = data(descriptor);
  if (!d) return HOST_ERR_PARAM;
  d->put(key, std::move(value));
  return HOST_NO_ERR;
}

// The value under key, checked against the types the read accepts.
HostErr lookup(HostDescriptor descriptor, HostKeyID key, std::initializer_list<uint32_t> types,
               const Value** out) {
  DescriptorData* d = data(descriptor);
  if (!d) return HOST_ERR_PARAM;
  const Value* v = d->find(key);
  if (!v) return HOST_ERR_NO_SUCH_KEY;
  for (uint32_t t : types)
    if (v->type == t) {
      *out = v;
      return HOST_NO_ERR;
    }
  return HOST_ERR_WRONG_TYPE;
}

HostErr make(HostDescriptor* descriptor) {
  Host::Impl* host = hostImpl();
  if (!host || !descriptor) return HOST_ERR_PARAM;
  *descriptor = newDescriptor(*host, {}, "descriptor make");
  return HOST_NO_ERR;
}

HostErr freeDescriptor(HostDescriptor descriptor) {
  if (!descriptor) return HOST_NO_ERR;
  Host::Impl* host = hostImpl();
  // Unknown, already freed or the host's own: refused, never touched.
  if (!host || !host->mayFree(descriptor, ObjectKind::Descriptor)) return HOST_ERR_PARAM;
  host->untrack(descriptor);
  delete descriptor;
  return HOST_NO_ERR;
}

HostErr count(HostDescriptor descriptor, uint32_t* n) {
  DescriptorData* d = data(descriptor);
  if (!d || !n) return HOST_ERR_PARAM;
  *n = static_cast<uint32_t>(d->items.size());
  return HOST_NO_ERR;
}

HostErr getKey(HostDescriptor descriptor, uint32_t index, HostKeyID* key) {
  DescriptorData* d = data(descriptor);
  if (!d || !key) return HOST_ERR_PARAM;
  if (index >= d->items.size()) return HOST_ERR_NO_SUCH_KEY;
  *key = d->items[index].first;
  return HOST_NO_ERR;
}

HostErr hasKey(HostDescriptor descriptor, HostKeyID key, HostBool* has) {
  DescriptorData* d = data(descriptor);
  if (!d || !has) return HOST_ERR_PARAM;
  *has = d->find(key) ? HOST_TRUE : HOST_FALSE;
  return HOST_NO_ERR;
}

HostErr getType(HostDescriptor descriptor, HostKeyID key, HostTypeID* type) {
  DescriptorData* d = data(descriptor);
  if (!d || !type) return HOST_ERR_PARAM;
  const Value* v = d->find(key);
  if (!v) return HOST_ERR_NO_SUCH_KEY;
  *type = v->type;
  return HOST_NO_ERR;
}

HostErr erase(HostDescriptor descriptor, HostKeyID key) {
  DescriptorData* d = data(descriptor);
  if (!d) return HOST_ERR_PARAM;
  return d->erase(key) ? HOST_NO_ERR : HOST_ERR_NO_SUCH_KEY;
}

HostErr clear(HostDescriptor descriptor) {
  DescriptorData* d = data(descriptor);
  if (!d) return HOST_ERR_PARAM;
  d->items.clear();
  return HOST_NO_ERR;
}

HostErr putInteger(HostDescriptor d, HostKeyID key, int32_t value) {
  Value v;
  v.type = HOST_TYPE_INTEGER;
  v.integer = value;
  return put(d, key, std::move(v));
}
HostErr putFloat(HostDescriptor d, HostKeyID key, double value) {
  Value v;
  v.type = HOST_TYPE_FLOAT;
  v.number = value;
  return put(d, key, std::move(v));
}
HostErr putUnitFloat(HostDescriptor d, HostKeyID key, HostUnitID unit, double value) {
  Value v;
  v.type = HOST_TYPE_UNIT_FLOAT;
  v.unit = unit;
  v.number = value;
  return put(d, key, std::move(v));
}
HostErr putString(HostDescriptor d, HostKeyID key, const char* utf8) {
  if (!utf8) return HOST_ERR_PARAM;
  Value v;
  v.type = HOST_TYPE_TEXT;
  v.text = utf8;
  return put(d, key, std::move(v));
}
HostErr putBoolean(HostDescriptor d, HostKeyID key, HostBool value) {
  Value v;
  v.type = HOST_TYPE_BOOLEAN;
  v.boolean = (value & 0xFF) != 0;
  return put(d, key, std::move(v));
}
HostErr putList(HostDescriptor d, HostKeyID key, HostList list) {
  Host::Impl* host = hostImpl();
  if (!host || !list || !host->isLive(list, ObjectKind::List)) return HOST_ERR_PARAM;
  Value v;
  v.type = HOST_TYPE_LIST;
  v.list = std::make_shared<const ListData>(list->data);
  return put(d, key, std::move(v));
}
HostErr putObjectTyped(uint32_t valueType, HostDescriptor d, HostKeyID key, HostClassID type,
                       HostDescriptor value) {
  DescriptorData* inner = data(value);
  if (!inner) return HOST_ERR_PARAM;
  Value v;
  v.type = valueType;
  v.classId = type;
  v.object = std::make_shared<const DescriptorData>(*inner);
  return put(d, key, std::move(v));
}
HostErr putObject(HostDescriptor d, HostKeyID key, HostClassID type, HostDescriptor value) {
  return putObjectTyped(HOST_TYPE_OBJECT, d, key, type, value);
}
HostErr putGlobalObject(HostDescriptor d, HostKeyID key, HostClassID type, HostDescriptor value) {
  return putObjectTyped(HOST_TYPE_GLOBAL_OBJECT, d, key, type, value);
}
HostErr putEnumerated(HostDescriptor d, HostKeyID key, HostEnumID type, HostEnumID value) {
  Value v;
  v.type = HOST_TYPE_ENUMERATED;
  v.enumType = type;
  v.enumValue = value;
  return put(d, key, std::move(v));
}
HostErr putReference(HostDescriptor d, HostKeyID key, HostReference reference) {
  Host::Impl* host = hostImpl();
  if (!host || !reference || !host->isLive(reference, ObjectKind::Reference)) return HOST_ERR_PARAM;
  Value v;
  v.type = HOST_TYPE_REFERENCE;
  v.reference = std::make_shared<const ReferenceData>(reference->data);
  return put(d, key, std::move(v));
}
HostErr putClass(HostDescriptor d, HostKeyID key, HostClassID value) {
  Value v;
  v.type = HOST_TYPE_CLASS;
  v.classId = value;
  return put(d, key, std::move(v));
}
HostErr putGlobalClass(HostDescriptor d, HostKeyID key, HostClassID value) {
  Value v;
  v.type = HOST_TYPE_GLOBAL_CLASS;
  v.classId = value;
  return put(d, key, std::move(v));
}
HostErr putAlias(HostDescriptor d, HostKeyID key, HostHandle alias) {
  Host::Impl* host = hostImpl();
  if (!host || !alias || !host->isLive(alias, ObjectKind::Handle)) return HOST_ERR_PARAM;
  if (alias->bytes.empty()) return HOST_ERR_PARAM;
  Value v;
  v.type = HOST_TYPE_ALIAS;
  v.bytes.assign(alias->bytes.begin(), alias->bytes.end());
  return put(d, key, std::move(v));
}
HostErr putPath(HostDescriptor d, HostKeyID key, const char* path) {
  if (!path || !*path) return HOST_ERR_PARAM;
  Value v;
  v.type = HOST_TYPE_PATH;
  v.text = path;
  return put(d, key, std::move(v));
}

HostErr getInteger(HostDescriptor d, HostKeyID key, int32_t* out) {
  if (!out) return HOST_ERR_PARAM;
  const Value* v = nullptr;
  if (HostErr e = lookup(d, key, {HOST_TYPE_INTEGER}, &v)) return e;
  *out = v->integer;
  return HOST_NO_ERR;
}
HostErr getFloat(HostDescriptor d, HostKeyID key, double* out) {
  if (!out) return HOST_ERR_PARAM;
  const Value* v = nullptr;
  if (HostErr e = lookup(d, key, {HOST_TYPE_FLOAT}, &v)) return e;
  *out = v->number;
  return HOST_NO_ERR;
}
HostErr getUnitFloat(HostDescriptor d, HostKeyID key, HostUnitID* unit, double* out) {
  if (!out || !unit) return HOST_ERR_PARAM;
  const Value* v = nullptr;
  if (HostErr e = lookup(d, key, {HOST_TYPE_UNIT_FLOAT}, &v)) return e;
  *unit = v->unit;
  *out = v->number;
  return HOST_NO_ERR;
}
HostErr getStringLength(HostDescriptor d, HostKeyID key, uint32_t* length) {
  if (!length) return HOST_ERR_PARAM;
  const Value* v = nullptr;
  if (HostErr e = lookup(d, key, {HOST_TYPE_TEXT}, &v)) return e;
  *length = static_cast<uint32_t>(v->text.size());
  return HOST_NO_ERR;
}
HostErr getString(HostDescriptor d, HostKeyID key, char* buffer, uint32_t bufferSize) {
  if (!buffer || bufferSize == 0) return HOST_ERR_PARAM;
  const Value* v = nullptr;
  if (HostErr e = lookup(d, key, {HOST_TYPE_TEXT}, &v)) return e;
  const size_t n = std::min<size_t>(v->text.size(), bufferSize - 1);
  std::memcpy(buffer, v->text.data(), n);
  buffer[n] = '\0';
  return HOST_NO_ERR;
}
HostErr getBoolean(HostDescriptor d, HostKeyID key, HostBool* out) {
  if (!out) return HOST_ERR_PARAM;
  const Value* v = nullptr;
  if (HostErr e = lookup(d, key, {HOST_TYPE_BOOLEAN}, &v)) return e;
  *out = v->boolean ? HOST_TRUE : HOST_FALSE;
  return HOST_NO_ERR;
}
HostErr getList(HostDescriptor d, HostKeyID key, HostList* out) {
  if (!out) return HOST_ERR_PARAM;
  const Value* v = nullptr;
  if (HostErr e = lookup(d, key, {HOST_TYPE_LIST}, &v)) return e;
  *out = newList(*hostImpl(), *v->list, "descriptor getList");
  return HOST_NO_ERR;
}
HostErr getObjectTyped(uint32_t valueType, HostDescriptor d, HostKeyID key, HostClassID* type,
                       HostDescriptor* out, const char* context) {
  if (!out || !type) return HOST_ERR_PARAM;
  const Value* v = nullptr;
  if (HostErr e = lookup(d, key, {valueType}, &v)) return e;
  *type = v->classId;
  *out = newDescriptor(*hostImpl(), *v->object, context);
  return HOST_NO_ERR;
}
HostErr getObject(HostDescriptor d, HostKeyID key, HostClassID* type, HostDescriptor* out) {
  return getObjectTyped(HOST_TYPE_OBJECT, d, key, type, out, "descriptor getObject");
}
HostErr getGlobalObject(HostDescriptor d, HostKeyID key, HostClassID* type, HostDescriptor* out) {
  return getObjectTyped(HOST_TYPE_GLOBAL_OBJECT, d, key, type, out, "descriptor getGlobalObject");
}
HostErr getEnumerated(HostDescriptor d, HostKeyID key, HostEnumID* type, HostEnumID* value) {
  if (!type || !value) return HOST_ERR_PARAM;
  const Value* v = nullptr;
  if (HostErr e = lookup(d, key, {HOST_TYPE_ENUMERATED}, &v)) return e;
  *type = v->enumType;
  *value = v->enumValue;
  return HOST_NO_ERR;
}
HostErr getReference(HostDescriptor d, HostKeyID key, HostReference* out) {
  if (!out) return HOST_ERR_PARAM;
  const Value* v = nullptr;
  if (HostErr e = lookup(d, key, {HOST_TYPE_REFERENCE}, &v)) return e;
  *out = newReference(*hostImpl(), *v->reference, "descriptor getReference");
  return HOST_NO_ERR;
}
HostErr getClass(HostDescriptor d, HostKeyID key, HostClassID* out) {
  if (!out) return HOST_ERR_PARAM;
  const Value* v = nullptr;
  if (HostErr e = lookup(d, key, {HOST_TYPE_CLASS}, &v)) return e;
  *out = v->classId;
  return HOST_NO_ERR;
}
HostErr getGlobalClass(HostDescriptor d, HostKeyID key, HostClassID* out) {
  if (!out) return HOST_ERR_PARAM;
  const Value* v = nullptr;
  if (HostErr e = lookup(d, key, {HOST_TYPE_GLOBAL_CLASS}, &v)) return e;
  *out = v->classId;
  return HOST_NO_ERR;
}

}  // namespace

// Alias record bytes for a stored 'alis' or 'Pth ' value (a path is turned into a record on
// read); defined with the alias glue.
HostErr aliasRecordOf(const Value& value, std::vector<char>& record);

namespace {

HostErr getAlias(HostDescriptor d, HostKeyID key, HostHandle* out) {
  if (!out) return HOST_ERR_PARAM;
  const Value* v = nullptr;
  if (HostErr e = lookup(d, key, {HOST_TYPE_ALIAS, HOST_TYPE_PATH}, &v)) return e;
  std::vector<char> record;
  if (HostErr e = aliasRecordOf(*v, record)) return e;
  *out = newHandle(*hostImpl(), std::move(record), "descriptor getAlias");
  return HOST_NO_ERR;
}

const HostDescriptorSuite kSuite = {
    sizeof(HostDescriptorSuite),
    make, freeDescriptor, count, getKey, hasKey, getType, erase, clear,
    putInteger, putFloat, putUnitFloat, putString, putBoolean, putList, putObject,
    putGlobalObject, putEnumerated, putReference, putClass, putGlobalClass, putAlias, putPath,
    getInteger, getFloat, getUnitFloat, getStringLength, getString, getBoolean, getList,
    getObject, getGlobalObject, getEnumerated, getReference, getClass, getGlobalClass, getAlias,
};

}  // namespace

const HostDescriptorSuite* descriptorSuite() { return &kSuite; }

}  // namespace easel
