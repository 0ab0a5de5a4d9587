// The three task list views: their rebuild from the lists and the handlers of a row's build.
#pragma once

#include "xcgui.h"

namespace zuvola {

// Rebuild a view from its task list: every row anew, in list order.
void RefreshVideoList();
void RefreshImageList();
void RefreshPdfList();

// Each handler has an adapter of the same name with the suffix Adapter, which the kit registers.
int OnVideoItemTemplateCreated(void* item, BOOL* handled);
int OnVideoItemTemplateCreatedAdapter(void* item, BOOL* handled);
int OnImageItemTemplateCreated(void* item, BOOL* handled);
int OnImageItemTemplateCreatedAdapter(void* item, BOOL* handled);
int OnPdfItemTemplateCreated(void* item, BOOL* handled);
int OnPdfItemTemplateCreatedAdapter(void* item, BOOL* handled);

}  // namespace zuvola
