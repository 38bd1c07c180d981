// The host's scripting model: what a reference names, and the events a plug-in can play.
#include "alias_glue.h"
#include "host_impl.h"

namespace easel {

namespace {

uint32_t modeCode(ColourMode mode) {
  switch (mode) {
    case ColourMode::Bitmap: return HOST_MODE_BITMAP;
    case ColourMode::Greyscale: return HOST_MODE_GREYSCALE;
    case ColourMode::Indexed: return HOST_MODE_INDEXED;
    case ColourMode::RGB: return HOST_MODE_RGB;
    case ColourMode::CMYK: return HOST_MODE_CMYK;
    case ColourMode::Lab: return HOST_MODE_LAB;
    case ColourMode::Multichannel: return HOST_MODE_MULTICHANNEL;
  }
  return HOST_MODE_RGB;
}

Value integer(int32_t n) {
  Value v;
  v.type = HOST_TYPE_INTEGER;
  v.integer = n;
  return v;
}
Value unitFloat(uint32_t unit, double n) {
  Value v;
  v.type = HOST_TYPE_UNIT_FLOAT;
  v.unit = unit;
  v.number = n;
  return v;
}
Value text(std::string s) {
  Value v;
  v.type = HOST_TYPE_TEXT;
  v.text = std::move(s);
  return v;
}

// Keys a document has; 'FilR' only while it has a file.
constexpr uint32_t kDocumentKeys[] = {HOST_KEY_DOCUMENT_ID, HOST_KEY_TITLE, HOST_KEY_FILE_REFERENCE,
                                      HOST_KEY_DEPTH, HOST_KEY_WIDTH, HOST_KEY_HEIGHT,
                                      HOST_KEY_RESOLUTION, HOST_KEY_MODE};
constexpr uint32_t kApplicationKeys[] = {HOST_KEY_DOCUMENT_COUNT, HOST_KEY_TITLE};

bool isKeyOf(uint32_t key, const uint32_t* begin, const uint32_t* end) {
  for (const uint32_t* k = begin; k != end; ++k)
    if (*k == key) return true;
  return false;
}

struct Target {
  Document* document = nullptr;
  bool application = false;
};

HostErr resolveObject(Host::Impl& host, const ReferencePart& part, Target& target) {
  if (part.desiredClass == HOST_CLASS_APPLICATION) {
    if (part.form == HOST_FORM_ENUMERATED && part.enumType == HOST_ENUM_ORDINAL &&
        part.enumValue == HOST_ORDINAL_TARGET) {
      target.application = true;
      return HOST_NO_ERR;
    }
    return HOST_ERR_NO_SUCH_OBJECT;
  }
  if (part.desiredClass != HOST_CLASS_DOCUMENT) return HOST_ERR_NO_SUCH_OBJECT;
  DocumentStore& docs = host.documents;
  switch (part.form) {
    case HOST_FORM_ENUMERATED:
      if (part.enumType != HOST_ENUM_ORDINAL || part.enumValue != HOST_ORDINAL_TARGET)
        return HOST_ERR_NO_SUCH_OBJECT;
      target.document = docs.current();
      break;
    case HOST_FORM_IDENTIFIER:
      target.document = docs.byId(static_cast<int32_t>(part.number));
      break;
    case HOST_FORM_INDEX: {
      auto all = docs.all();
      if (part.number >= 1 && part.number <= all.size()) target.document = all[part.number - 1];
      break;
    }
    case HOST_FORM_NAME:
      for (Document* doc : docs.all())
        if (doc->title == part.name) target.document = doc;
      break;
    default:
      return HOST_ERR_NO_SUCH_OBJECT;
  }
  return target.document ? HOST_NO_ERR : HOST_ERR_NO_SUCH_OBJECT;
}

}  // namespace

DescriptorData describeDocument(const Document& doc) {
  DescriptorData d;
  d.put(HOST_KEY_DOCUMENT_ID, integer(doc.id));
  d.put(HOST_KEY_TITLE, text(doc.title));
  if (doc.path) {
    Value alias;
    alias.type = HOST_TYPE_ALIAS;
    std::vector<char> record = aliasRecordForPath(*doc.path);
    alias.bytes.assign(record.begin(), record.end());
    if (!alias.bytes.empty()) d.put(HOST_KEY_FILE_REFERENCE, std::move(alias));
  }
  d.put(HOST_KEY_DEPTH, integer(doc.bitsPerChannel));
  d.put(HOST_KEY_WIDTH, unitFloat(HOST_UNIT_PIXELS, doc.width()));
  d.put(HOST_KEY_HEIGHT, unitFloat(HOST_UNIT_PIXELS, doc.height()));
  d.put(HOST_KEY_RESOLUTION, unitFloat(HOST_UNIT_DENSITY, doc.resolution));
  Value mode;
  mode.type = HOST_TYPE_ENUMERATED;
  mode.enumType = HOST_ENUM_COLOUR_SPACE;
  mode.enumValue = modeCode(doc.mode);
  d.put(HOST_KEY_MODE, std::move(mode));
  return d;
}

HostErr getByReference(Host::Impl& host, const ReferenceData& reference, DescriptorData& out) {
  // Parts come as put: property parts first, then the part naming the object.
  uint32_t property = 0;
  const ReferencePart* objectPart = nullptr;
  for (const ReferencePart& part : reference.parts) {
    if (part.form == HOST_FORM_PROPERTY) {
      if (property != 0 || objectPart) return HOST_ERR_NO_SUCH_OBJECT;  // nested properties
      property = part.key;
    } else if (!objectPart) {
      objectPart = &part;
    } else {
      return HOST_ERR_NO_SUCH_OBJECT;  // objects inside objects: easel has none
    }
  }
  if (!objectPart) return HOST_ERR_NO_SUCH_OBJECT;
  Target target;
  if (HostErr e = resolveObject(host, *objectPart, target)) return e;

  DescriptorData whole;
  if (target.document) {
    if (property && !isKeyOf(property, std::begin(kDocumentKeys), std::end(kDocumentKeys)))
      return HOST_ERR_NO_SUCH_KEY;
    whole = describeDocument(*target.document);
  } else {
    if (property && !isKeyOf(property, std::begin(kApplicationKeys), std::end(kApplicationKeys)))
      return HOST_ERR_NO_SUCH_KEY;
    whole.put(HOST_KEY_DOCUMENT_COUNT, integer(static_cast<int32_t>(host.documents.count())));
    whole.put(HOST_KEY_TITLE, text(host.options.appName));
  }
  if (!property) {
    out = std::move(whole);
    return HOST_NO_ERR;
  }
  out = {};
  if (const Value* v = whole.find(property)) out.put(property, *v);
  return HOST_NO_ERR;
}

namespace {

bool boolOf(const DescriptorData& d, uint32_t key, bool fallback) {
  const Value* v = d.find(key);
  return v && v->type == HOST_TYPE_BOOLEAN ? v->boolean : fallback;
}

HostErr playSave(Host::Impl& host, const DescriptorData* args, int32_t dialogOptions,
                 DescriptorData& result) {
  static const DescriptorData kEmpty;
  const DescriptorData& a = args ? *args : kEmpty;
  Document* doc = host.documents.current();
  if (!doc) return HOST_ERR_NO_SUCH_OBJECT;

  std::filesystem::path target;
  if (const Value* in = a.find(HOST_KEY_IN)) {
    auto where = pathOfAliasValue(*in);
    if (!where) return where.status().code == HOST_ERR_WRONG_TYPE ? HOST_ERR_WRONG_TYPE : HOST_ERR_PARAM;
    target = where.value();
  } else if (doc->path) {
    target = *doc->path;
  } else {
    // An unsaved document needs a file: a real host would ask with a dialog.
    return dialogOptions == HOST_DIALOG_SILENT ? HOST_ERR_PARAM : HOST_ERR_USER_CANCELLED;
  }

  SaveOptions options;
  const Value* as = a.find(HOST_KEY_AS);
  if (as) {
    if (as->type != HOST_TYPE_OBJECT) return HOST_ERR_WRONG_TYPE;
    const DescriptorData& format = *as->object;
    if (as->classId == HOST_CLASS_JPEG) {
      options.format = SaveFormat::JPEG;
      if (const Value* q = format.find(HOST_KEY_JPEG_QUALITY)) {
        if (q->type != HOST_TYPE_INTEGER) return HOST_ERR_WRONG_TYPE;
        if (q->integer < 0 || q->integer > 12) return HOST_ERR_PARAM;
        options.jpegQuality = q->integer;
      }
      if (const Value* matte = format.find(HOST_KEY_MATTE)) {
        if (matte->type != HOST_TYPE_ENUMERATED) return HOST_ERR_WRONG_TYPE;
        if (matte->enumValue != HOST_MATTE_NONE) return HOST_ERR_PARAM;
      }
    } else if (as->classId == HOST_CLASS_PNG) {
      options.format = SaveFormat::PNG;
      if (const Value* interlace = format.find(HOST_KEY_PNG_INTERLACE)) {
        if (interlace->type != HOST_TYPE_ENUMERATED) return HOST_ERR_WRONG_TYPE;
        if (interlace->enumValue == HOST_PNG_INTERLACE_ADAM7) options.pngInterlace = true;
        else if (interlace->enumValue != HOST_PNG_INTERLACE_NONE) return HOST_ERR_PARAM;
      }
      if (const Value* filter = format.find(HOST_KEY_PNG_FILTER)) {
        if (filter->type != HOST_TYPE_ENUMERATED) return HOST_ERR_WRONG_TYPE;
        if (filter->enumValue != HOST_PNG_FILTER_ADAPTIVE && filter->enumValue != HOST_PNG_FILTER_NONE)
          return HOST_ERR_PARAM;
      }
    } else {
      return HOST_ERR_NOT_IMPLEMENTED;  // a format easel cannot write
    }
  } else {
    const std::string ext = target.extension().string();
    if (ext == ".png" || ext == ".PNG") options.format = SaveFormat::PNG;
    else if (ext == ".jpg" || ext == ".jpeg" || ext == ".JPG" || ext == ".JPEG") options.format = SaveFormat::JPEG;
    else return HOST_ERR_PARAM;
  }
  options.asCopy = boolOf(a, HOST_KEY_COPY, false);
  options.lowerCaseExtension = boolOf(a, HOST_KEY_LOWER_CASE, false);
  options.appendExtension = boolOf(a, HOST_KEY_EXTENSION, false);

  auto saved = saveDocument(*doc, target, options);
  if (!saved) {
    host.problems.push_back("save of \"" + doc->title + "\" failed: " + saved.status().message);
    return saved.status().code;
  }
  result = {};
  Value written;
  written.type = HOST_TYPE_ALIAS;
  std::vector<char> record = aliasRecordForPath(saved.value());
  written.bytes.assign(record.begin(), record.end());
  result.put(HOST_KEY_IN, std::move(written));
  result.put(HOST_KEY_DOCUMENT_ID, integer(doc->id));
  return HOST_NO_ERR;
}

}  // namespace

HostErr playEvent(Host::Impl& host, HostEventID event, const DescriptorData* arguments,
                  int32_t dialogOptions, DescriptorData& result) {
  if (dialogOptions < HOST_DIALOG_DEFAULT || dialogOptions > HOST_DIALOG_SILENT) return HOST_ERR_PARAM;
  if (event == HOST_EVENT_SAVE) return playSave(host, arguments, dialogOptions, result);
  return HOST_ERR_EVENT_UNKNOWN;
}

}  // namespace easel
