// A MediaInfo library that has only some of its functions, to show how the program ends when one is missing.
extern "C" __attribute__((visibility("default"))) void* MediaInfoA_New() {
  static int handle;
  return &handle;
}
extern "C" __attribute__((visibility("default"))) void MediaInfoA_Delete(void*) {}
