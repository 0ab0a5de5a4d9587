// Every kit object has a handle that programs hold; the handles are looked up here, on the kit thread only.
#pragma once

#include <cstdint>

#include "xcgui.h"

namespace zuvola::kit {

class KitObject {
 public:
  explicit KitObject(int type);
  virtual ~KitObject();
  KitObject(const KitObject&) = delete;
  KitObject& operator=(const KitObject&) = delete;

  HXCGUI handle() const { return reinterpret_cast<HXCGUI>(handle_); }
  int type() const { return type_; }
  // True when the object answers to the type number: its own, or a base kind's (every element is an XC_ELE).
  virtual bool IsOfType(int type) const { return type == type_; }

 private:
  int type_;
  std::uintptr_t handle_;
};

// The object behind a handle, or nullptr for a handle that is unknown or already released.
KitObject* LookupObject(HXCGUI handle);

template <typename T>
T* Lookup(HXCGUI handle) {
  return dynamic_cast<T*>(LookupObject(handle));
}

}  // namespace zuvola::kit
