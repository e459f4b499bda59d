/*
 * Looks a name up in a compiled-in index and cuts that font out of one shared blob by offset and
 * size. The stream form goes through the same lookup and copy, and the name list walks the same
 * index, so all three agree.
 */
#include "fonts/BuiltinFonts.h"

#include <cstddef>
#include <sstream>

// The blob of every font back to back (FontBlob.S).
extern "C" const char vistrel_font_blob[];
extern "C" const char vistrel_font_blob_end[];

namespace vistrel {

namespace {

struct FontEntry {
  std::string_view name;
  size_t offset;
  size_t size;
};

constexpr FontEntry kFonts[] = {
#include "BuiltinFontsIndex.inc"
};

const FontEntry* FindFont(std::string_view displayName) {
  for (const FontEntry& entry : kFonts) {
    if (entry.name == displayName) return &entry;
  }
  return nullptr;
}

}  // namespace

ByteString BuiltinFontFor(std::string_view displayName) {
  const FontEntry* entry = FindFont(displayName);
  if (entry == nullptr) return {};
  const size_t blob_size = static_cast<size_t>(vistrel_font_blob_end - vistrel_font_blob);
  // The end may equal the blob size: offset 900 with size 100 fits a blob of 1000 bytes, size 101
  // gives an empty result.
  if (entry->offset + entry->size > blob_size) return {};  // index and blob out of step
  return ByteString(vistrel_font_blob + entry->offset, entry->size);
}

std::unique_ptr<std::istream> BuiltinFontStream(std::string_view displayName) {
  ByteString content = BuiltinFontFor(displayName);
  // Empty means an unknown name or a refused entry; both become null.
  if (content.empty()) return nullptr;
  return std::make_unique<std::istringstream>(std::move(content), std::ios::binary);
}

std::vector<std::string_view> BuiltinFontNames() {
  std::vector<std::string_view> names;
  for (const FontEntry& entry : kFonts) names.push_back(entry.name);
  return names;
}

}  // namespace vistrel
