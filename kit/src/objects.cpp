#include "objects.h"

#include <unordered_map>

namespace zuvola::kit {
namespace {

// Handles are numbers that never repeat, so a released handle can never reach a newer object.
std::uintptr_t nextHandle = 0x10000;

std::unordered_map<std::uintptr_t, KitObject*>& Registry() {
  static auto* registry = new std::unordered_map<std::uintptr_t, KitObject*>();
  return *registry;
}

}  // namespace

KitObject::KitObject(int type) : type_(type), handle_(nextHandle++) { Registry().emplace(handle_, this); }

KitObject::~KitObject() { Registry().erase(handle_); }

KitObject* LookupObject(HXCGUI handle) {
  auto found = Registry().find(reinterpret_cast<std::uintptr_t>(handle));
  return found == Registry().end() ? nullptr : found->second;
}

}  // namespace zuvola::kit
