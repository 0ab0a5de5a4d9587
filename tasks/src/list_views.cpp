#include "tasks/list_views.h"

namespace zuvola {

// Not built yet.
void RefreshVideoList() {}
void RefreshImageList() {}
void RefreshPdfList() {}

int OnVideoItemTemplateCreated(void* item, BOOL* handled) { return 0; }
int OnVideoItemTemplateCreatedAdapter(void* item, BOOL* handled) { return OnVideoItemTemplateCreated(item, handled); }

int OnImageItemTemplateCreated(void* item, BOOL* handled) { return 0; }
int OnImageItemTemplateCreatedAdapter(void* item, BOOL* handled) { return OnImageItemTemplateCreated(item, handled); }

int OnPdfItemTemplateCreated(void* item, BOOL* handled) { return 0; }
int OnPdfItemTemplateCreatedAdapter(void* item, BOOL* handled) { return OnPdfItemTemplateCreated(item, handled); }

}  // namespace zuvola
