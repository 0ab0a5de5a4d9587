#include "tasks/row_actions.h"

namespace zuvola {

// Not built yet.
int ClearCurrentPageList(BOOL* handled) { return 0; }
int ClearCurrentPageListAdapter(BOOL* handled) { return ClearCurrentPageList(handled); }

int OnVideoListSelect(int itemId, BOOL* handled) { return 0; }
int OnVideoListSelectAdapter(int itemId, BOOL* handled) { return OnVideoListSelect(itemId, handled); }

int OnImageListSelect(int itemId, BOOL* handled) { return 0; }
int OnImageListSelectAdapter(int itemId, BOOL* handled) { return OnImageListSelect(itemId, handled); }

int OnPdfListSelect(int itemId, BOOL* handled) { return 0; }
int OnPdfListSelectAdapter(int itemId, BOOL* handled) { return OnPdfListSelect(itemId, handled); }

int OnSelectAllChecked(HELE button, BOOL checked, BOOL* handled) { return 0; }
int OnSelectAllCheckedAdapter(HELE button, BOOL checked, BOOL* handled) { return OnSelectAllChecked(button, checked, handled); }

int OnVideoItemOpenFolderClick(HELE button, BOOL* handled) { return 0; }
int OnVideoItemOpenFolderClickAdapter(HELE button, BOOL* handled) { return OnVideoItemOpenFolderClick(button, handled); }

int OnVideoItemDeleteClick(HELE button, BOOL* handled) { return 0; }
int OnVideoItemDeleteClickAdapter(HELE button, BOOL* handled) { return OnVideoItemDeleteClick(button, handled); }

int OnImageItemOpenFolderClick(HELE button, BOOL* handled) { return 0; }
int OnImageItemOpenFolderClickAdapter(HELE button, BOOL* handled) { return OnImageItemOpenFolderClick(button, handled); }

int OnImageItemDeleteClick(HELE button, BOOL* handled) { return 0; }
int OnImageItemDeleteClickAdapter(HELE button, BOOL* handled) { return OnImageItemDeleteClick(button, handled); }

int OnPdfItemOpenFolderClick(HELE button, BOOL* handled) { return 0; }
int OnPdfItemOpenFolderClickAdapter(HELE button, BOOL* handled) { return OnPdfItemOpenFolderClick(button, handled); }

int OnPdfItemDeleteClick(HELE button, BOOL* handled) { return 0; }
int OnPdfItemDeleteClickAdapter(HELE button, BOOL* handled) { return OnPdfItemDeleteClick(button, handled); }

int OnVideoItemCheckChanged(HELE button, BOOL checked, BOOL* handled) { return 0; }
int OnVideoItemCheckChangedAdapter(HELE button, BOOL checked, BOOL* handled) { return OnVideoItemCheckChanged(button, checked, handled); }

int OnImageItemCheckChanged(HELE button, BOOL checked, BOOL* handled) { return 0; }
int OnImageItemCheckChangedAdapter(HELE button, BOOL checked, BOOL* handled) { return OnImageItemCheckChanged(button, checked, handled); }

int OnPdfItemCheckChanged(HELE button, BOOL checked, BOOL* handled) { return 0; }
int OnPdfItemCheckChangedAdapter(HELE button, BOOL checked, BOOL* handled) { return OnPdfItemCheckChanged(button, checked, handled); }

}  // namespace zuvola
